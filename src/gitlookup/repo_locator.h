#pragma once
// Finds the innermost git repository that holds a folder, remembering every
// folder it passed so that files in the same or neighbouring folders cost no
// second walk, and opening each repository at most once.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gitlookup/repository.h"

namespace tessary {

struct Holder {
  enum class Kind {
    None,        // no repository holds the folder
    Repository,  // `repository` holds it
    Unreadable,  // a repository holds it, but it cannot be read
  };
  Kind kind = Kind::None;
  const Repository* repository = nullptr;  // owned by the locator; set for Kind::Repository
};

// One per git_status call; not shared between threads. Nothing outlives it.
class RepoLocator {
 public:
  // `folder`: canonical, absolute. Walks up from `folder` to "/": the first
  // folder with a `.git` entry (a folder, or a file as worktrees and
  // submodules have) that opens as a repository holds it; a searchable .git
  // folder that is no repository is passed by, as git passes it by; any
  // other .git that does not open, or a .git that cannot be inspected, makes
  // the answer Unreadable rather than quietly handing the folder to an outer
  // repository. Like git's own discovery, the walk stops where the file
  // system changes. Cost: one or two stat calls per folder not seen before.
  Holder locate(const std::string& folder);

 private:
  enum class Probe { Absent, Present, Unreadable };
  static Probe probe_dot_git(const std::string& folder);

  std::unordered_map<std::string, Holder> by_folder_;
  std::vector<std::unique_ptr<Repository>> repositories_;
};

}  // namespace tessary
