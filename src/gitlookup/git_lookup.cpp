/*
 * Turns file paths into git verdicts by finding the repository around each file's folder and
 * asking it about the file. libgit2 must be started before the first lookup.
 */
#include "gitlookup/git_lookup.h"

#include "gitlookup/libgit2_init.h"
#include "gitlookup/repo_locator.h"
#include "posix/path_split.h"

namespace tessary {

std::expected<std::vector<GitVerdict>, AppError> lookup_git_states(const std::vector<std::string>& real_paths) {
  if (auto ready = ensure_libgit2(); !ready) return std::unexpected(ready.error());
  // Shared by the whole loop, so files of one repository do not open it again.
  RepoLocator locator;
  std::vector<GitVerdict> verdicts;
  verdicts.reserve(real_paths.size());
  for (const auto& path : real_paths) {
    const Holder holder = locator.locate(std::string(split_path(path).folder));
    // Each case adds exactly one verdict, which keeps the answers aligned with the paths.
    switch (holder.kind) {
      case Holder::Kind::None: verdicts.push_back({GitState::None, std::nullopt}); break;
      case Holder::Kind::Unreadable: verdicts.push_back({GitState::Unknown, std::nullopt}); break;
      case Holder::Kind::Repository: verdicts.push_back(holder.repository->verdict(path)); break;
    }
  }
  return verdicts;
}

}  // namespace tessary
