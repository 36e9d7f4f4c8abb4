#pragma once
// One git repository opened through libgit2, with its index read once, so
// that any number of files can be looked up in it for the price of one open.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "wire/git_lookup_text.h"

struct git_repository;
struct git_index;

namespace tessary {

// The stamp in the backup name that git_status asks the ignore rules about.
// Backups carry the local time of the save ("%Y%m%d%H%M%S"); any fixed
// 14-digit stamp stands for them all, since ignore patterns that tell one
// second from another are not a thing people write.
inline constexpr std::string_view kSampleBackupStamp = "20250314093015";

class Repository {
 public:
  enum class OpenFailure {
    // `folder`/.git is a folder this process can search, without the HEAD,
    // objects/ and refs/ of a repository (an empty or half-made .git), and
    // libgit2 does not take it for one: git passes such a folder by, and so
    // does the caller.
    NotARepository,
    // Anything else: a .git that cannot be searched or read, a .git file
    // that leads nowhere, an unreadable index or configuration, a repository
    // without a working tree, one owned by another user (which git and
    // libgit2 refuse to open unless safe.directory names it).
    Unreadable,
  };

  // Opens the repository whose `.git` (folder, or file as in worktrees and
  // submodules) sits in `folder`, without searching elsewhere, and reads its
  // index. `folder` is canonical. Reads HEAD, the configuration and the
  // index; costs about the size of the index.
  static std::expected<std::unique_ptr<Repository>, OpenFailure> open(const std::string& folder);

  ~Repository();
  Repository(const Repository&) = delete;
  Repository& operator=(const Repository&) = delete;

  // `path`: canonical path of a file below this repository's working tree.
  // Tracked when the index has an entry for it (in any stage), whatever the
  // ignore rules say; otherwise Ignored or Untracked by the ignore rules
  // (.gitignore files on the way down, info/exclude, core.excludesFile).
  // backup_ignored: whether "." + name + ".backup-" + stamp beside it would
  // be ignored. Unknown (no backup answer) when the path lies outside the
  // working tree or the ignore rules cannot be read.
  GitVerdict verdict(std::string_view path) const;

 private:
  Repository() = default;

  git_repository* repo_ = nullptr;
  git_index* index_ = nullptr;
  std::string workdir_;  // canonical, with a trailing '/'
};

}  // namespace tessary
