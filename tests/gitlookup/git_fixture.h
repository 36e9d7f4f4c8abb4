#pragma once
// Real repositories for git_status tests, made with the git command line (the
// code under test reads them through libgit2 and never runs git itself).
// Every test process gets a home of its own, so neither the git commands nor
// libgit2 see the developer's global configuration (a global excludes file
// naming ".env" would change every answer), and no GIT_DIR-like variable
// inherited from a hook leaks in.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace tessary::git_test {

class IsolatedGit : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "tessary-git-home-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) FAIL() << "mkdtemp " << pattern;
    home_ = pattern;
    ::chmod(home_.c_str(), 0755);  // an unprivileged child reads it too
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY",
                             "GIT_COMMON_DIR", "GIT_CEILING_DIRECTORIES", "GIT_CONFIG_GLOBAL"}) {
      ::unsetenv(name);
    }
    for (const char* name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) ::setenv(name, "Test", 1);
    for (const char* name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) ::setenv(name, "test@example.invalid", 1);
  }
  void TearDown() override {
    std::error_code ec;
    if (!home_.empty()) std::filesystem::remove_all(home_, ec);
  }

 private:
  std::string home_;
};

// Registers the environment once per test binary; call from a namespace-scope
// initialiser in each test file that makes repositories.
inline bool install_isolated_git() {
  static const bool installed = (::testing::AddGlobalTestEnvironment(new IsolatedGit), true);
  return installed;
}

// Runs `git -C dir args...` quietly; a failure fails the test with the
// command line.
inline void git(const std::string& dir, std::initializer_list<std::string> args) {
  std::vector<std::string> argv{"git", "-C", dir};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execvp("git", raw.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::string line;
  for (const auto& a : argv) line += a + " ";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << line << "-> status " << status;
}

// A new repository in `dir` (made if missing) on branch "main".
inline void git_init(const std::string& dir) {
  std::filesystem::create_directories(dir);
  git(dir, {"init", "-q", "-b", "main", "."});
}

}  // namespace tessary::git_test
