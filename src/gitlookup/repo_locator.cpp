#include "gitlookup/repo_locator.h"

#include <sys/stat.h>

#include <cerrno>

#include "posix/path_split.h"

namespace tessary {
namespace {

// The folder holding `folder`; "/" for "/".
std::string parent_of(const std::string& folder) {
  const PathParts parts = split_path(folder);
  return parts.folder.empty() ? std::string("/") : std::string(parts.folder);
}

}  // namespace

RepoLocator::Probe RepoLocator::probe_dot_git(const std::string& folder) {
  struct stat st {};
  // stat, not lstat: a .git that is a link to a repository counts, as in git.
  if (::stat(join_path(folder, ".git").c_str(), &st) == 0) return Probe::Present;
  return errno == ENOENT || errno == ENOTDIR ? Probe::Absent : Probe::Unreadable;
}

Holder RepoLocator::locate(const std::string& folder) {
  std::vector<std::string> passed;  // folders that get the answer found above them
  std::string current = folder;
  Holder found;
  for (;;) {
    if (const auto known = by_folder_.find(current); known != by_folder_.end()) {
      found = known->second;
      break;
    }
    passed.push_back(current);
    const Probe probe = probe_dot_git(current);
    if (probe == Probe::Unreadable) {
      found = Holder{Holder::Kind::Unreadable, nullptr};
      break;
    }
    if (probe == Probe::Present) {
      auto opened = Repository::open(current);
      if (opened) {
        repositories_.push_back(std::move(*opened));
        found = Holder{Holder::Kind::Repository, repositories_.back().get()};
        break;
      }
      if (opened.error() == Repository::OpenFailure::Unreadable) {
        found = Holder{Holder::Kind::Unreadable, nullptr};
        break;
      }
    }
    if (current == "/") break;
    const std::string parent = parent_of(current);
    struct stat here {}, above {};
    if (::stat(current.c_str(), &here) != 0 || ::stat(parent.c_str(), &above) != 0 || here.st_dev != above.st_dev) {
      break;  // a file-system boundary (or a folder gone meanwhile): nothing holds it
    }
    current = parent;
  }
  for (const auto& each : passed) by_folder_.emplace(each, found);
  return found;
}

}  // namespace tessary
