#pragma once
// The body of git_status: where git stands on each of a list of scanned env
// files, and whether a backup of each would be ignored.

#include <expected>
#include <string>
#include <vector>

#include "gitstatus/git_lookup_helper.h"
#include "guard/app_state.h"
#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// One record per path, in the order given, each naming its path exactly as
// given. Every path is first admitted by ensure_allowed_path, in order; then
// the git lookup helper `helper` (see locate_git_lookup) looks each file's
// real location up in the innermost repository holding it: "tracked",
// "ignored", "untracked", "none" (no repository; backupIgnored null) or
// "unknown" (a repository that cannot be read; backupIgnored null). Reads
// repositories only: never writes to them and never starts a git process.
// Errors, in check order: the guard's own error for the first path it
// refuses (InvalidRootPath, IoError, PathNotAllowed), unchanged; IoError when
// a path that passed the guard cannot be resolved any more; IoError when the
// helper cannot run or fails (see run_git_lookup). A repository that cannot
// be read is an answer ("unknown"), not an error. No paths, no helper run.
// Thread: any; the guard takes AppState's locks, nothing else is shared.
// Cost: one path resolution per file, one helper run (a process start, one
// repository open and index read per repository).
std::expected<std::vector<GitFileStatus>, AppError> git_status(AppState& state, const std::vector<std::string>& paths,
                                                               const GitLookupHelper& helper);

}  // namespace tessary
