#include "gitquery/git_status.h"

#include "gitquery/git_lookup_helper.h"
#include "guard/path_guard.h"

namespace tessary {

std::expected<std::vector<GitStatusEntry>, AppError> git_status(AppState& state, const std::vector<std::string>& paths,
                                                                const GitLookupHelper& helper) {
  // Every path passes the guard before any repository is read, so a refused
  // path costs no git work.
  std::vector<GitStatusEntry> entries;
  entries.reserve(paths.size());
  std::vector<std::string> real_paths;  // of the admitted paths, in order
  real_paths.reserve(paths.size());
  for (const auto& path : paths) {
    // The repository is the one holding the file's real location, which is
    // what the guard checked and hands back.
    auto real = ensure_allowed_path(state, path);
    if (real) {
      real_paths.push_back(std::move(*real));
      entries.emplace_back(GitFileStatus{path, GitState::Unknown, std::nullopt});
    } else {
      entries.emplace_back(GitPathRefused{path, real.error()});
    }
  }
  if (real_paths.empty()) return entries;

  const auto verdicts = run_git_lookup(helper, real_paths);
  if (!verdicts) return std::unexpected(verdicts.error());
  auto verdict = verdicts->begin();
  for (auto& entry : entries) {
    if (auto* status = std::get_if<GitFileStatus>(&entry)) {
      status->state = verdict->state;
      status->backup_ignored = verdict->backup_ignored;
      ++verdict;
    }
  }
  return entries;
}

}  // namespace tessary
