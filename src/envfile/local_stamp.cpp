/*
 * Writes the local time as fixed-width digits and recognises such a stamp at the end of a file
 * name. The two must change together: leftover_temps finds interrupted copies through
 * is_stamp_suffix.
 */
#include "envfile/local_stamp.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace tessary {

std::expected<std::string, AppError> local_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return std::unexpected(AppError::from_errno(EOVERFLOW));
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  return std::string(text, length);
}

namespace {

constexpr std::size_t kStampDigits = 14;

bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_stamp_suffix(std::string_view rest) {
  if (rest.size() < kStampDigits || !all_digits(rest.substr(0, kStampDigits))) return false;
  rest.remove_prefix(kStampDigits);
  if (rest.empty()) return true;
  if (rest.front() != '-') return false;
  rest.remove_prefix(1);
  // all_digits comes first because it refuses an empty rest, on which front() is undefined. "-12"
  // passes; "-0", "-01" and "-10000" fail.
  return all_digits(rest) && rest.size() <= 4 && rest.front() != '0';
}

}  // namespace tessary
