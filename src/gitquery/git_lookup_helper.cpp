/*
 * Finds the helper program and turns one run of it into verdicts or a single error. The paths are
 * encoded as the child's input, and its output is read as verdicts only after a normal exit with
 * status 0. Every other ending becomes an IoError with its own text, so a caller gets either a
 * decoded answer or a reason.
 */
#include "gitquery/git_lookup_helper.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "posix/child_process.h"

namespace tessary {

std::string locate_git_lookup() {
  std::error_code failed;
  // The link names the running executable itself, so the search does not depend on the working
  // directory or PATH.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return {};
  const std::filesystem::path folder = self.parent_path();
  // For a program at /usr/bin/app this tries /usr/libexec/tessary/tessary-git-lookup, then
  // /usr/bin/tessary-git-lookup.
  for (const auto& candidate : {folder.parent_path() / "libexec" / "tessary" / kGitLookupProgram,
                                folder / kGitLookupProgram}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

std::expected<std::vector<GitVerdict>, AppError> run_git_lookup(const GitLookupHelper& helper,
                                                                const std::vector<std::string>& real_paths) {
  if (helper.program.empty()) {
    return std::unexpected(AppError::io(std::string("git lookups cannot run: ") + kGitLookupProgram + " is missing"));
  }
  auto ran = run_child(helper.program, encode_lookup_paths(real_paths), {helper.time_limit, helper.stop});
  if (!ran) return std::unexpected(AppError::io("git lookups cannot run: " + ran.error().message));
  switch (ran->end) {
    case ChildEnd::TimedOut:
      return std::unexpected(AppError::io("the git lookup took too long", AppError::Reason::TimedOut));
    case ChildEnd::Stopped:
      return std::unexpected(AppError::io("the git lookup was stopped: the app is closing"));
    case ChildEnd::Exited:
      break;
  }
  const int status = ran->wait_status;
  std::string& output = ran->output;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    // The path count is passed along because callers match verdicts to paths by position.
    auto verdicts = decode_verdicts(output, real_paths.size());
    if (verdicts) return std::move(*verdicts);
    return std::unexpected(AppError::io("the git lookup answered with " + verdicts.error()));
  }
  // Status 1 with text is the helper's own reason, passed on without its final newline. Status 1
  // with no text falls through to the last return.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && !output.empty()) {
    if (output.back() == '\n') output.pop_back();
    return std::unexpected(AppError::io(std::move(output)));
  }
  if (WIFSIGNALED(status)) {
    return std::unexpected(AppError::io("the git lookup ended by signal " + std::to_string(WTERMSIG(status))));
  }
  return std::unexpected(AppError::io("the git lookup failed with exit status " + std::to_string(WEXITSTATUS(status))));
}

}  // namespace tessary
