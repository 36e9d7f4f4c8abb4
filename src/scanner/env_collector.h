#pragma once
// The walking half of a scan: finds the env files below a canonical root and
// describes each one, without touching the shared state.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <expected>
#include <string>
#include <unordered_set>

#include "scanner/dir_walker.h"
#include "scanner/grouping.h"
#include "wire/app_error.h"

namespace tessary {

struct CollectedEnvFiles {
  FolderMap folders;                                // folder -> its env files, in walk order
  std::unordered_set<std::string> canonical_paths;  // realpath of every file found
};

// Walks `canonical_root` (ignored folders pruned, links never followed) and
// collects every regular file with an env file name. `cancel` is tested
// (acquire) before every item the walk yields. All or nothing: the first
// failure ends the walk with ScanCanceled, or IoError naming the path the
// walk failed on, or IoError with the OS text when a found file cannot be
// inspected or canonicalised.
std::expected<CollectedEnvFiles, AppError> collect_env_files(
    const std::string& canonical_root, const std::atomic<bool>& cancel,
    std::size_t max_open_folders = DirWalker::kMaxOpenFolders);

}  // namespace tessary
