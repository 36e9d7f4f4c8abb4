#include "guard/path_guard.h"

#include <string>
#include <utility>

#include "posix/real_path.h"

namespace tessary {

bool is_within(std::string_view path, std::string_view root) {
  if (!path.starts_with(root)) return false;
  if (path.size() == root.size()) return true;
  return root.ends_with('/') || path[root.size()] == '/';
}

std::expected<std::string, AppError> ensure_allowed_path(AppState& state, std::string_view path) {
  // std::mutex cannot be left poisoned by a failed holder, so the
  // "lock unusable" outcomes cannot arise here.
  std::scoped_lock root_lock(state.scan_root.mutex);
  if (!state.scan_root.value) return std::unexpected(AppError::invalid_root_path());
  const std::string root = *state.scan_root.value;
  {
    // Checked before the text is resolved: it may also name another file.
    std::scoped_lock files_lock(state.allowed_files.mutex);
    std::scoped_lock texts_lock(state.non_utf8_path_texts.mutex);
    if (state.non_utf8_path_texts.value.contains(std::string(path))) {
      return std::unexpected(AppError::io(kNotUtf8Path, AppError::Reason::NotUtf8Name));
    }
  }

  auto canonical = real_path(path);
  if (!canonical) return std::unexpected(canonical.error());
  if (!is_within(*canonical, root)) return std::unexpected(AppError::path_not_allowed());

  std::scoped_lock files_lock(state.allowed_files.mutex);
  if (!state.allowed_files.value.contains(*canonical)) {
    return std::unexpected(AppError::path_not_allowed());
  }
  return std::move(*canonical);
}

}  // namespace tessary
