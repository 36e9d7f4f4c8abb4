#pragma once
// The body of git_status: where git stands on each of a list of scanned env
// files, and whether a backup of each would be ignored.

#include <expected>
#include <string>
#include <vector>

#include "gitquery/git_lookup_helper.h"
#include "guard/app_state.h"
#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// One entry per path, in the order given, each naming its path exactly as
// given. Each path is first put to ensure_allowed_path: a path it refuses is
// answered with the guard's error for that path alone (InvalidRootPath,
// IoError, PathNotAllowed, unchanged), and the others still get their state.
// The git lookup helper `helper` (see locate_git_lookup) then looks the real
// location of every admitted file up in the innermost repository holding it:
// "tracked", "ignored", "untracked", "none" (no repository; backupIgnored
// null) or "unknown" (a repository that cannot be read; backupIgnored null).
// Reads repositories only: never writes to them and never starts a git
// process. Errors: IoError when the helper cannot run, runs past its time
// limit or fails (see run_git_lookup): the whole call, since no file was
// answered. A repository that cannot be read is an answer ("unknown"), not
// an error. No admitted paths, no helper run.
// Thread: any; the guard takes AppState's locks, nothing else is shared.
// Cost: one path resolution per file, one helper run (a process start, one
// repository open and index read per repository).
std::expected<std::vector<GitStatusEntry>, AppError> git_status(AppState& state, const std::vector<std::string>& paths,
                                                                const GitLookupHelper& helper);

}  // namespace tessary
