/*
 * Turns a page's path into the path that keys its history, resolving as much as still exists on
 * disk: the file, else its folder, else nothing. Whichever form comes out must pass the same check
 * against the scan's root at the end.
 */
#include "history/history_path.h"

#include <cerrno>
#include <mutex>
#include <optional>

#include "guard/path_guard.h"
#include "posix/path_split.h"
#include "posix/real_path.h"

namespace tessary {
namespace {

// An empty component fails too: "/a//b" leaves "/b" after the first step, which starts with one.
bool is_plain_absolute(std::string_view path) {
  if (!path.starts_with('/') || path.find('\0') != std::string_view::npos) return false;
  std::string_view rest = path.substr(1);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    if (component.empty() || component == "." || component == "..") return false;
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return true;
}

// Copied under the lock, so the mutex is not held while paths are resolved.
std::optional<std::string> scan_root(AppState& state) {
  std::scoped_lock lock(state.scan_root.mutex);
  return state.scan_root.value;
}

// ENOTDIR counts as missing: a parent folder may since have been replaced by a file.
bool is_missing(const AppError& error) { return error.os_error == ENOENT || error.os_error == ENOTDIR; }

}  // namespace

std::expected<std::string, AppError> history_path_of(AppState& state, std::string_view path) {
  const auto root = scan_root(state);
  if (!root) return std::unexpected(AppError::invalid_root_path());
  if (!is_plain_absolute(path)) return std::unexpected(AppError::path_not_allowed());

  std::string resolved;
  if (auto canonical = real_path(path)) {
    resolved = std::move(*canonical);
  } else if (!is_missing(canonical.error())) {
    return std::unexpected(concerning(canonical.error(), path));
  } else {
    const PathParts parts = split_path(path);
    if (auto folder = real_path(parts.folder)) {
      resolved = join_path(*folder, parts.name);
    } else if (is_missing(folder.error())) {
      resolved = std::string(path);
    } else {
      return std::unexpected(concerning(folder.error(), path));
    }
  }
  // The root itself is refused, being a folder and no file in it.
  if (resolved == *root || !is_within(resolved, *root)) return std::unexpected(AppError::path_not_allowed());
  return resolved;
}

}  // namespace tessary
