/*
 * Checks a folder against the last scan without keeping a list of folders: the path is resolved,
 * held against the scan root, then compared with the parent of each allowed file until one
 * matches. The cost therefore grows with the number of scanned files.
 */
#include "guard/scanned_folder.h"

#include <mutex>
#include <utility>

#include "guard/path_guard.h"
#include "posix/real_path.h"

namespace tessary {

std::expected<std::string, AppError> ensure_scanned_folder(AppState& state, std::string_view path) {
  std::scoped_lock root_lock(state.scan_root.mutex);
  if (!state.scan_root.value) return std::unexpected(AppError::invalid_root_path());
  auto canonical = real_path(path);
  if (!canonical) return std::unexpected(concerning(std::move(canonical.error()), path));
  if (!is_within(*canonical, *state.scan_root.value)) return std::unexpected(AppError::path_not_allowed());

  std::scoped_lock files_lock(state.allowed_files.mutex);
  const std::string& folder = *canonical;
  for (const std::string& file : state.allowed_files.value) {
    // The file's own folder: everything before its last slash ("/" itself
    // for a file directly below the file-system root).
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) continue;
    // "/srv/app/.env" has its last slash at 8, which gives "/srv/app". Its ancestor "/srv" does
    // not match through this file.
    const std::string_view parent = slash == 0 ? std::string_view("/") : std::string_view(file).substr(0, slash);
    if (parent == folder) return std::move(*canonical);
  }
  return std::unexpected(AppError::path_not_allowed());
}

}  // namespace tessary
