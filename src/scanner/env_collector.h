#pragma once
// The walking half of a scan: finds the env files below a canonical root and
// describes each one, without touching the shared state.

#include <atomic>
#include <cstddef>
#include <expected>
#include <string>
#include <unordered_set>

#include "scanner/dir_walker.h"
#include "scanner/grouping.h"
#include "scanner/project_files.h"
#include "scanner/skipped_folders.h"
#include "wire/app_error.h"

namespace tessary {

struct CollectedEnvFiles {
  FolderMap folders;  // folder -> its env files, in walk order
  // The walked path (raw bytes) of every file in `folders`. It is canonical
  // as it stands: the walk starts at a canonical root, never follows a link
  // and never meets "." or "..".
  std::unordered_set<std::string> paths;
  // Folder -> the project files met in it, for every walked folder holding
  // any: a project file may come before its folder's first env file, or in
  // a folder that never gets one, so which folders matter is known only at
  // the end. A root that is itself an env file leaves its folder unwalked,
  // so that group lists none.
  ProjectFileMap project_files;
  SkippedFolders skipped;
};

// Walks `canonical_root` (ignored folders pruned, links never followed) and
// collects every regular file with an env file name, and notes the project
// files (project_files.h) by the entry types the walk reports, without
// looking at them. `cancel` is tested (acquire) before every item the walk
// yields.
//
// What cannot be read is passed over, so that one locked folder does not cost
// the whole tree:
// - a folder that cannot be opened or read to its end is noted in `skipped`
//   (what was read of it before the failure still counts);
// - a folder in which an entry's type or a found file's metadata cannot be
//   looked up (listable but not searchable, say) is noted in `skipped`, and
//   that entry or file is left out;
// - an entry that vanished while the walk ran is left out and not noted.
// Failures, checked in this order: ScanCanceled; IoError naming the path
// when the root itself cannot be inspected, or when the process runs out of
// handles or memory (nothing about the folder: every folder after it would
// fail the same way, so the result would be a wrong picture of the tree);
// IoError with the OS text when a found file's metadata lookup runs out of
// handles or memory, or fails for a root that is itself the file.
std::expected<CollectedEnvFiles, AppError> collect_env_files(
    const std::string& canonical_root, const std::atomic<bool>& cancel,
    std::size_t max_open_folders = DirWalker::kMaxOpenFolders);

}  // namespace tessary
