#include "gitlookup/repository.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <git2.h>

#include "posix/path_split.h"
#include "posix/real_path.h"

namespace tessary {
namespace {

// A .git folder that git itself would look into and pass by when it is not a
// repository: it exists as a folder and this process may search it. One that
// cannot be searched might be a repository we are not allowed to read.
bool searchable_dot_git_folder(const std::string& folder) {
  const std::string dot_git = join_path(folder, ".git");
  struct stat st {};
  if (::stat(dot_git.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return ::faccessat(AT_FDCWD, dot_git.c_str(), R_OK | X_OK, AT_EACCESS) == 0;
}

// Whether `folder`/.git holds what makes a folder a repository to git: HEAD,
// objects/ and refs/. libgit2 (1.5) reports a repository it refuses to open
// because another user owns it as not found, the same as an empty .git; this
// tells the two apart without relying on the wording of its message.
bool looks_like_repository(const std::string& folder) {
  const std::string dot_git = join_path(folder, ".git");
  struct stat st {};
  return ::stat(join_path(dot_git, "HEAD").c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::stat(join_path(dot_git, "objects").c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::stat(join_path(dot_git, "refs").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// libgit2's answer, or nothing when it could not tell.
std::optional<bool> is_ignored(git_repository* repo, const std::string& relative) {
  int ignored = 0;
  if (git_ignore_path_is_ignored(&ignored, repo, relative.c_str()) < 0) return std::nullopt;
  return ignored != 0;
}

}  // namespace

std::expected<std::unique_ptr<Repository>, Repository::OpenFailure> Repository::open(const std::string& folder) {
  std::unique_ptr<Repository> opened(new Repository());
  const int status = git_repository_open_ext(&opened->repo_, folder.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr);
  if (status < 0) {
    opened->repo_ = nullptr;
    // A repository owned by another user (GIT_EOWNER in later libgit2, not
    // found in 1.5) is one we may not read, never a folder to pass by.
    if (status == GIT_ENOTFOUND && searchable_dot_git_folder(folder) && !looks_like_repository(folder)) {
      return std::unexpected(OpenFailure::NotARepository);
    }
    return std::unexpected(OpenFailure::Unreadable);
  }
  const char* workdir = git_repository_workdir(opened->repo_);
  if (workdir == nullptr) return std::unexpected(OpenFailure::Unreadable);  // bare: no files to speak of
  auto canonical = real_path(workdir);
  if (!canonical) return std::unexpected(OpenFailure::Unreadable);
  opened->workdir_ = join_path(*canonical, "");
  if (git_repository_index(&opened->index_, opened->repo_) < 0) {
    opened->index_ = nullptr;
    return std::unexpected(OpenFailure::Unreadable);
  }
  return opened;
}

Repository::~Repository() {
  git_index_free(index_);
  git_repository_free(repo_);
}

GitVerdict Repository::verdict(std::string_view path) const {
  if (!path.starts_with(workdir_) || path.size() == workdir_.size()) return {};
  const std::string relative(path.substr(workdir_.size()));

  GitState state = GitState::Untracked;
  size_t position = 0;
  if (git_index_find(&position, index_, relative.c_str()) == 0) {
    state = GitState::Tracked;
  } else {
    const auto ignored = is_ignored(repo_, relative);
    if (!ignored) return {};
    if (*ignored) state = GitState::Ignored;
  }

  const PathParts parts = split_path(relative);
  const std::string backup =
      join_path(parts.folder, "." + std::string(parts.name) + ".backup-" + std::string(kSampleBackupStamp));
  const auto backup_ignored = is_ignored(repo_, backup);
  if (!backup_ignored) return {};
  return {state, *backup_ignored};
}

}  // namespace tessary
