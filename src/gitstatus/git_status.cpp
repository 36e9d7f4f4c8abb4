#include "gitstatus/git_status.h"

#include "gitstatus/git_lookup_helper.h"
#include "guard/path_guard.h"

namespace tessary {

std::expected<std::vector<GitFileStatus>, AppError> git_status(AppState& state, const std::vector<std::string>& paths,
                                                               const GitLookupHelper& helper) {
  // Every path passes the guard before any repository is looked at, so a
  // refused path costs no git work.
  std::vector<std::string> real_paths;
  real_paths.reserve(paths.size());
  for (const auto& path : paths) {
    // The repository is the one holding the file's real location, which is
    // what the guard checked and hands back.
    auto real = ensure_allowed_path(state, path);
    if (!real) return std::unexpected(real.error());
    real_paths.push_back(std::move(*real));
  }
  if (paths.empty()) return std::vector<GitFileStatus>{};

  const auto verdicts = run_git_lookup(helper, real_paths);
  if (!verdicts) return std::unexpected(verdicts.error());
  std::vector<GitFileStatus> statuses;
  statuses.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    statuses.push_back({paths[i], (*verdicts)[i].state, (*verdicts)[i].backup_ignored});
  }
  return statuses;
}

}  // namespace tessary
