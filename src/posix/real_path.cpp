/*
 * Resolves a path through realpath and hands back an owned string, or the failure as an error.
 */
#include "posix/real_path.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace tessary {

std::expected<std::string, AppError> real_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::unexpected(AppError::from_errno(EINVAL));
  const std::string input(path);
  // Given a null buffer, realpath allocates the result with malloc, so free must release it.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(input.c_str(), nullptr), &std::free);
  if (!resolved) return std::unexpected(AppError::from_errno(errno));
  return std::string(resolved.get());
}

}  // namespace tessary
