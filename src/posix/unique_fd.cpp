#include "posix/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace tessary {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

UniqueFd::~UniqueFd() { reset(); }

void UniqueFd::reset(int fd) {
  // A failed close cannot be acted on here; whatever must be durable has
  // already been flushed by the owner. errno is kept, so that a caller can
  // replace a handle right after a failed open and still report why.
  if (fd_ >= 0) {
    const int saved = errno;
    ::close(fd_);
    errno = saved;
  }
  fd_ = fd;
}

}  // namespace tessary
