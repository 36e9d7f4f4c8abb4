#include "gitinfo/git_status.h"

#include "gitinfo/libgit2_init.h"
#include "gitinfo/repo_locator.h"
#include "guard/path_guard.h"
#include "posix/path_split.h"

namespace tessary {

std::expected<std::vector<GitFileStatus>, AppError> git_status(AppState& state,
                                                               const std::vector<std::string>& paths) {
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
  if (auto ready = ensure_libgit2(); !ready) return std::unexpected(ready.error());

  RepoLocator locator;
  std::vector<GitFileStatus> statuses;
  statuses.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const PathParts parts = split_path(real_paths[i]);
    const Holder holder = locator.locate(std::string(parts.folder));
    GitFileStatus status{paths[i], GitState::None, std::nullopt};
    if (holder.kind == Holder::Kind::Unreadable) {
      status.state = GitState::Unknown;
    } else if (holder.kind == Holder::Kind::Repository) {
      const GitVerdict verdict = holder.repository->verdict(real_paths[i]);
      status.state = verdict.state;
      status.backup_ignored = verdict.backup_ignored;
    }
    statuses.push_back(std::move(status));
  }
  return statuses;
}

}  // namespace tessary
