/*
 * Turns folder-relative system calls into expected values: a handle or status on success, an
 * AppError built from errno otherwise. open_at and status_of are also the two steps
 * read_regular_at takes before it reads. The folder handle is only borrowed here and stays open
 * for the caller.
 */
#include "posix/at_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "posix/file_io.h"

namespace tessary {

std::expected<UniqueFd, AppError> open_at(int dir, const std::string& name, int flags, unsigned mode) {
  int fd;
  do {
    fd = ::openat(dir, name.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(AppError::from_errno(errno));
  return UniqueFd(fd);
}

std::expected<void, AppError> rename_at(int dir, const std::string& from, const std::string& to) {
  if (::renameat(dir, from.c_str(), dir, to.c_str()) != 0) return std::unexpected(AppError::from_errno(errno));
  return {};
}

std::expected<void, AppError> unlink_at(int dir, const std::string& name) {
  if (::unlinkat(dir, name.c_str(), 0) != 0) return std::unexpected(AppError::from_errno(errno));
  return {};
}

std::expected<struct stat, AppError> status_at(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::unexpected(AppError::from_errno(errno));
  }
  return st;
}

std::expected<struct stat, AppError> status_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(AppError::from_errno(errno));
  return st;
}

std::expected<std::string, AppError> read_regular_at(int dir, const std::string& name) {
  // O_NONBLOCK matters for a FIFO: a plain read-only open would wait there for a writer, before
  // the type could be checked.
  auto file = open_at(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!file) return std::unexpected(file.error());
  // The type is asked of the open handle, not the name, so the file checked is the file read even
  // if the entry is replaced meanwhile.
  auto st = status_of(file->get());
  if (!st) return std::unexpected(st.error());
  if (!S_ISREG(st->st_mode)) return std::unexpected(AppError::io("not a regular file", AppError::Reason::NotRegularFile));
  return read_all(file->get());
}

}  // namespace tessary
