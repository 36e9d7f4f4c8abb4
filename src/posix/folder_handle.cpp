/*
 * Opens a folder by absolute path and refuses symbolic links in it. One openat2 call does this
 * where the kernel has it; otherwise the path is walked from the root, each component opened
 * relative to the handle before it. Both ways report a link as ELOOP, so callers need not know
 * which one ran.
 */
#include "posix/folder_handle.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace tessary {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// -1 with errno ENOSYS where the kernel has no openat2 (before 5.6, or a
// sandbox that filters it out).
int open_with_kernel(const std::string& path) {
  open_how how{};
  how.flags = kFolderFlags;
  how.resolve = RESOLVE_NO_SYMLINKS;
  long fd;
  do {
    fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
  return static_cast<int>(fd);
}

std::expected<UniqueFd, AppError> open_by_walk(std::string_view path) {
  UniqueFd dir;
  int fd;
  do {
    fd = ::open("/", kFolderFlags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(AppError::from_errno(errno));
  dir.reset(fd);

  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    // Empty pieces are skipped, so leading, doubled and trailing slashes do no harm: "/a//b" opens
    // "a", then "b".
    if (end > at) {
      const std::string name(path.substr(at, end - at));
      do {
        fd = ::openat(dir.get(), name.c_str(), kFolderFlags | O_NOFOLLOW);
      } while (fd < 0 && errno == EINTR);
      if (fd < 0) {
        // Kept now, because the fstatat below may overwrite errno.
        int err = errno;
        // O_NOFOLLOW with O_DIRECTORY reports a link as "not a folder"; say
        // what it is, as openat2 does.
        struct stat st {};
        if (err == ENOTDIR && ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode)) {
          err = ELOOP;
        }
        return std::unexpected(AppError::from_errno(err));
      }
      // The parent is closed only here, once its child is open.
      dir.reset(fd);
    }
    at = end + 1;
  }
  return dir;
}

}  // namespace

std::expected<UniqueFd, AppError> open_folder_no_links(std::string_view absolute, NoLinkResolve how) {
  if (!absolute.starts_with('/') || absolute.find('\0') != std::string_view::npos) {
    return std::unexpected(AppError::from_errno(EINVAL));
  }
  if (how == NoLinkResolve::kernel) {
    const int fd = open_with_kernel(std::string(absolute));
    if (fd >= 0) return UniqueFd(fd);
    // ENOSYS alone leads to the walk; any other failure, a link's ELOOP included, is the final
    // answer.
    if (errno != ENOSYS) return std::unexpected(AppError::from_errno(errno));
  }
  return open_by_walk(absolute);
}

}  // namespace tessary
