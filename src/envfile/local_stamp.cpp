#include "envfile/local_stamp.h"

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

}  // namespace tessary
