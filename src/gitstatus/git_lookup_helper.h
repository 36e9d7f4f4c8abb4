#pragma once
// The app's side of the git lookup helper (tessary-git-lookup): where it is
// installed, and one run of it.

#include <expected>
#include <string>
#include <vector>

#include "wire/app_error.h"
#include "wire/git_lookup_text.h"

namespace tessary {

inline constexpr char kGitLookupProgram[] = "tessary-git-lookup";

// The helper that came with this program: in ../libexec/tessary as
// installed, else beside the program (a build tree). Empty when neither
// holds an executable one.
std::string locate_git_lookup();

// One verdict per path of `real_paths`, in order, from one run of `helper`.
// Errors: IoError when the helper is missing or cannot be started ("git
// lookups cannot run: ..."), when it reports that it cannot look anything up
// (its own reason), or when it ends otherwise than with a full answer.
std::expected<std::vector<GitVerdict>, AppError> run_git_lookup(const std::string& helper,
                                                                const std::vector<std::string>& real_paths);

}  // namespace tessary
