#pragma once
// Where git stands on each of a list of files: the work of the git lookup
// helper, which alone links libgit2.

#include <expected>
#include <string>
#include <vector>

#include "wire/app_error.h"
#include "wire/git_lookup_text.h"

namespace tessary {

// One verdict per path, in the order given. Each path is canonical (the
// guard's answer for a scanned file); it is looked up in the innermost
// repository holding it (see RepoLocator and Repository::verdict):
// Tracked, Ignored, Untracked, None (no repository; no backup answer) or
// Unknown (a repository that cannot be read; no backup answer). Each
// repository is opened once per call, however many of the files it holds;
// nothing is kept between calls. Reads repositories only: never writes to
// them and never starts a git process.
// Errors: IoError when libgit2 cannot be started. A repository that cannot be
// read is an answer (Unknown), not an error.
// Cost: a stat or two per folder not seen before in the call, one repository
// open and index read per repository.
std::expected<std::vector<GitVerdict>, AppError> lookup_git_states(const std::vector<std::string>& real_paths);

}  // namespace tessary
