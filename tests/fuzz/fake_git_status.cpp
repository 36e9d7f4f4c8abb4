// git_status as the dispatch fuzzer sees it: it takes its decoded paths and
// answers without reading any repository (and without the git lookup helper
// running).

#include "gitquery/git_status.h"

namespace tessary {

std::expected<std::vector<GitStatusEntry>, AppError> git_status(AppState&, const std::vector<std::string>& paths,
                                                                const GitLookupHelper&) {
  std::vector<GitStatusEntry> statuses;
  for (const auto& path : paths) {
    if (path.empty()) {
      statuses.push_back(GitPathRefused{path, AppError::path_not_allowed()});
      continue;
    }
    const auto state = static_cast<GitState>(path.size() % 5);
    const bool answered = state != GitState::None && state != GitState::Unknown;
    statuses.push_back(GitFileStatus{path, state, answered ? std::optional<bool>(path.size() % 2 == 0) : std::nullopt});
  }
  return statuses;
}

}  // namespace tessary
