#include "scanner/dir_stream.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

namespace tessary {

DirStream::DirStream(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}


std::expected<std::optional<DirStream::Entry>, int> DirStream::next() {
  for (;;) {
    if (pos_ >= len_) {
      const ssize_t n = getdents64(fd_.get(), buffer_.get(), kBufferSize);
      if (n < 0) return std::unexpected(errno);
      if (n == 0) return std::nullopt;
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
    }
    // Read the record's fields by offset rather than through a cast pointer:
    // the records are packed by the kernel, not laid out by the compiler.
    const char* record = buffer_.get() + pos_;
    unsigned short length = 0;
    std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
    const auto type = static_cast<unsigned char>(record[offsetof(dirent64, d_type)]);
    const char* name = record + offsetof(dirent64, d_name);
    pos_ += length;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    return Entry{.name = std::string_view(name), .type = type};
  }
}

}  // namespace tessary
