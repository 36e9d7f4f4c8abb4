/*
 * Converts a timespec to milliseconds, clamped at both ends.
 */
#include "posix/file_time.h"

#include <limits>

namespace tessary {

std::int64_t millis_since_epoch(const timespec& time) noexcept {
  if (time.tv_sec < 0) return 0;
  // The 1 taken off leaves room for the up to 999 ms added after the multiplication.
  constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000 - 1;
  if (time.tv_sec > kMaxSeconds) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

}  // namespace tessary
