#pragma once
// Tree-building helpers for scanner tests, on top of the env file store's
// temporary tree and unprivileged-child helpers.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../envfile/env_fixture.h"

namespace tessary::testing_support {

// A temporary folder for trees of thousands of entries, in memory where the
// system offers a tmpfs: removing ten thousand folders from a disk that
// discards freed blocks takes half a minute.
class ScratchDir {
 public:
  ScratchDir() {
    const bool shm = ::access("/dev/shm", W_OK | X_OK) == 0;
    std::string pattern = (shm ? std::string("/dev/shm/") : ::testing::TempDir()) + "scanner-XXXXXX";
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp " << pattern;
    root_ = canonical(pattern);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }

 private:
  std::string root_;
};

inline void make_symlink(const std::string& target, const std::string& link) {
  if (::symlink(target.c_str(), link.c_str()) != 0) ADD_FAILURE() << "symlink " << link;
}

inline void make_fifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << path;
}

// A bound Unix socket left in the tree; the descriptor is closed at once, the
// socket file stays.
inline void make_socket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << path;
  ::close(fd);
}

inline void set_mtime(const std::string& path, time_t seconds, long nanoseconds) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) ADD_FAILURE() << "utimensat " << path;
}

// A chain of `depth` nested folders named "d" below `top`, built and removed
// relative to open handles, since its paths outgrow what one path call takes.
// `leaf` names a file to create in the deepest folder ("" for none), holding
// `content`.
inline void make_chain(const std::string& top, int depth, const std::string& leaf,
                       const std::string& content = "") {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < depth && fd >= 0; ++i) {
    ::mkdirat(fd, "d", 0755);
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  ASSERT_GE(fd, 0) << "chain broke off";
  if (!leaf.empty()) {
    const int file = ::openat(fd, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(::write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(file);
  }
  ::close(fd);
}

// Removes such a chain level by level from the top: "d/d" moves up to "d.next",
// the emptied "d" goes, "d.next" becomes "d".
inline void remove_chain(const std::string& top, const std::string& leaf) {
  const std::string d = top + "/d", inner = d + "/d", moved = top + "/d.next";
  while (::access(inner.c_str(), F_OK) == 0) {
    if (::rename(inner.c_str(), moved.c_str()) != 0 || ::rmdir(d.c_str()) != 0 ||
        ::rename(moved.c_str(), d.c_str()) != 0) {
      ADD_FAILURE() << "could not flatten the chain";
      return;
    }
  }
  if (!leaf.empty()) ::unlink((d + "/" + leaf).c_str());
  ::rmdir(d.c_str());
}

}  // namespace tessary::testing_support
