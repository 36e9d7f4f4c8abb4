#pragma once
// The entries of one open folder, read straight from the kernel (getdents64)
// into a buffer of its own. Unlike fdopendir/readdir it costs no extra
// fcntl and fstat calls per folder, which is a good share of a walk's time.

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include "posix/unique_fd.h"

namespace tessary {

class DirStream {
 public:
  struct Entry {
    std::string_view name;  // valid until the next call of next()
    unsigned char type;     // DT_* as the file system reports it; may be DT_UNKNOWN
  };

  // Takes ownership of `fd`, a folder opened for reading.
  explicit DirStream(int fd);
  DirStream(DirStream&& other) noexcept = default;
  DirStream& operator=(DirStream&&) = delete;
  DirStream(const DirStream&) = delete;
  DirStream& operator=(const DirStream&) = delete;

  int fd() const { return fd_.get(); }

  // The next entry other than "." and "..", nullopt at the end, or the errno
  // of a failed read.
  std::expected<std::optional<Entry>, int> next();

 private:
  static constexpr std::size_t kBufferSize = 32 * 1024;
  UniqueFd fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

}  // namespace tessary
