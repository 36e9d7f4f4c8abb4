#pragma once
// Small helpers for env file store tests: a temporary tree, registering files
// as a completed scan would, reading a folder back, and running a step as an
// unprivileged user (the suite runs as root, which ignores permission bits).

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "guard/app_state.h"
#include "wire/app_error.h"
#include "../support/scan_registration.h"
#include "../support/temp_tree.h"

namespace tessary::testing_support {

inline constexpr uid_t kNobody = 65534;

inline std::string canonical(const std::string& path) {
  char buf[PATH_MAX];
  if (!::realpath(path.c_str(), buf)) ADD_FAILURE() << "realpath " << path;
  return buf;
}

using test_support::register_scan;
using test_support::TempTree;

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

inline mode_t mode_of(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) ADD_FAILURE() << "lstat " << path;
  return st.st_mode & 07777;
}

inline std::string describe(const AppError& e) {
  return std::string(kind_name(e.kind)) + (e.message.empty() ? "" : ": " + e.message);
}

// Runs `step` in a forked child and hands back the text it returns, so that
// what the step changes in its process (user, mount namespace) stays there.
inline std::string run_in_child(const std::function<std::string()>& step) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string result = step();
    const ssize_t written = ::write(fds[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return out;
}

// Runs `step` as uid/gid 65534. A failure to drop privileges fails the test
// (the text says so), never skips it.
inline std::string run_as_nobody(const std::function<std::string()>& step) {
  return run_in_child([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      return std::string("could not drop privileges");
    }
    return step();
  });
}

// Hands `path` (and, for a folder, nothing below it) to the unprivileged user.
inline void give_to_nobody(const std::string& path) {
  if (::chown(path.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown " << path;
}

// Where a save starts: "app/.env" holding "OLD=1\n" with mode 0640, in a
// tree registered as the last scan.
class RegisteredEnvFile : public ::testing::Test {
 protected:
  TempTree tree;
  AppState state;
  std::string env;

  void SetUp() override {
    env = tree.file("app/.env", "OLD=1\n", 0640);
    register_scan(state, tree.root(), {env});
  }
  std::string folder() const { return tree.path("app"); }
};

}  // namespace tessary::testing_support
