#pragma once
// The app's side of the git lookup helper (tessary-git-lookup): where it is
// installed, and one run of it.

#include <chrono>
#include <expected>
#include <string>
#include <vector>

#include "posix/stop_signal.h"
#include "wire/app_error.h"
#include "wire/git_lookup_text.h"

namespace tessary {

inline constexpr char kGitLookupProgram[] = "tessary-git-lookup";

// The helper that came with this program: in ../libexec/tessary as
// installed, else beside the program (a build tree). Empty when neither
// holds an executable one.
std::string locate_git_lookup();

// A lookup reads ignore files the user controls, and one of them may be a
// FIFO that nobody writes: a run is killed when it takes longer than this.
inline constexpr std::chrono::milliseconds kGitLookupTimeLimit{10'000};

// How the helper is run: which program (empty: none was found), for how long
// at most, and the signal that ends a run at once (the app is closing).
struct GitLookupHelper {
  std::string program;
  std::chrono::milliseconds time_limit = kGitLookupTimeLimit;
  const StopSignal* stop = nullptr;
};

// One verdict per path of `real_paths`, in order, from one run of `helper`.
// Errors: IoError when the helper is missing or cannot be started ("git
// lookups cannot run: ..."), when it runs past its time limit ("the git
// lookup took too long") or is stopped, when it reports that it cannot look
// anything up (its own reason), or when it ends otherwise than with a full
// answer.
std::expected<std::vector<GitVerdict>, AppError> run_git_lookup(const GitLookupHelper& helper,
                                                                const std::vector<std::string>& real_paths);

}  // namespace tessary
