#include "posix/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

namespace tessary {

std::expected<std::string, AppError> read_up_to(int fd, std::size_t limit) {
  struct stat st {};
  std::size_t capacity = 64 * 1024;
  // One byte past the reported size lets the common case end in one more
  // read that returns 0, without a second buffer growth.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) capacity = static_cast<std::size_t>(st.st_size) + 1;
  std::string bytes(std::min(capacity, limit), '\0');
  std::size_t used = 0;
  while (used < limit) {
    if (used == bytes.size()) bytes.resize(bytes.size() > limit / 2 ? limit : bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(AppError::from_errno(errno));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

std::expected<std::string, AppError> read_all(int fd) {
  return read_up_to(fd, std::numeric_limits<std::size_t>::max());
}

std::expected<void, AppError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(AppError::from_errno(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, AppError> full_flush(int fd) {
#ifdef F_FULLFSYNC
  // Also empties the drive's cache; file systems that cannot do that say so,
  // and an ordinary fsync is the most they offer.
  int rc;
  do {
    rc = ::fcntl(fd, F_FULLFSYNC);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return {};
  if (errno != ENOTSUP && errno != EINVAL && errno != ENOTTY) {
    return std::unexpected(AppError::from_errno(errno));
  }
#endif
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return std::unexpected(AppError::from_errno(errno));
  return {};
}

}  // namespace tessary
