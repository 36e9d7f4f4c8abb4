#pragma once
// File times as the wire carries them.

#include <cstdint>
#include <ctime>

namespace tessary {

// Whole milliseconds since the epoch, truncated; 0 for any earlier time, and
// the largest value for a time too far ahead to count in milliseconds.
std::int64_t millis_since_epoch(const timespec& time) noexcept;

}  // namespace tessary
