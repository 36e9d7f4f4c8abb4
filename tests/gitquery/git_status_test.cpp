// git_status on the app's side: the guard for each path, then one run of
// the git lookup helper for the admitted ones, whose answer (or failure)
// becomes the command's.
#include "gitquery/git_status.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../envfile/env_fixture.h"
#include "../gitlookup/git_fixture.h"
#include "gitquery/git_lookup_helper.h"
#include "wire/json.h"

namespace tessary {
namespace {

using namespace testing_support;
using git_test::git;
using git_test::git_init;

const bool kIsolated = git_test::install_isolated_git();
const std::string kHelper = std::string(TESSARY_BINARY_DIR) + "/" + kGitLookupProgram;

// The entries as the page gets them, which also reads well in a failure.
std::string text(const std::vector<GitStatusEntry>& entries) { return json_text(Json(entries)); }

// A path the guard refuses gets the guard's error as its own entry; the
// other paths still get their states, in order. With nothing admitted no
// helper runs (a missing one would fail the call).
TEST(GitStatus, RefusedPathsGetTheirOwnEntries) {
  TempTree tree;
  git_init(tree.dir("app"));
  const std::string env = tree.file("app/.env", "A=1\n");
  const std::string other = tree.file("app/.env.other", "A=1\n");  // not in the scan
  const std::string gone = tree.path("app/.env.gone");
  const std::string loose = tree.file("loose/.env", "A=1\n");
  const TempTree elsewhere;
  const std::string outside = elsewhere.file(".env", "A=1\n");

  AppState before_scan;
  auto got = git_status(before_scan, {env, other}, GitLookupHelper{});
  ASSERT_TRUE(got.has_value()) << describe(got.error());
  EXPECT_EQ(text(*got), text({GitPathRefused{env, AppError::invalid_root_path()},
                               GitPathRefused{other, AppError::invalid_root_path()}}));

  AppState state;
  register_scan(state, tree.root(), {env, loose});
  got = git_status(state, {other, gone, outside}, GitLookupHelper{});
  ASSERT_TRUE(got.has_value()) << describe(got.error());
  EXPECT_EQ(text(*got), text({GitPathRefused{other, AppError::path_not_allowed()},
                               GitPathRefused{gone, AppError::from_errno(ENOENT)},
                               GitPathRefused{outside, AppError::path_not_allowed()}}));

  got = git_status(state, {other, env, gone, loose, outside}, {kHelper});
  ASSERT_TRUE(got.has_value()) << describe(got.error());
  EXPECT_EQ(text(*got), text({
                            GitPathRefused{other, AppError::path_not_allowed()},
                            GitFileStatus{env, GitState::Untracked, false},
                            GitPathRefused{gone, AppError::from_errno(ENOENT)},
                            GitFileStatus{loose, GitState::None, std::nullopt},
                            GitPathRefused{outside, AppError::path_not_allowed()},
                        }));

  got = git_status(state, {}, GitLookupHelper{});
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->empty());
}

// Through the real helper: each record names its path as the page sent it
// (here through a link the guard resolves), in order, the same file twice
// answered twice; names with a newline or bytes that are not UTF-8 go
// through the helper's texts unharmed.
TEST(GitStatus, HelperAnswersEachPathInOrder) {
  TempTree tree;
  const std::string app = tree.dir("app");
  git_init(app);
  tree.file("app/.gitignore", ".env.local\n");
  const std::string env = tree.file("app/.env", "A=1\n");
  const std::string local = tree.file("app/.env.local", "A=1\n");
  const std::string odd = tree.file("app/.env.odd\n\xff", "A=1\n");
  const std::string loose = tree.file("loose/.env", "A=1\n");
  git(app, {"add", ".env"});
  ASSERT_EQ(::symlink(app.c_str(), tree.path("link").c_str()), 0);
  const std::string linked = tree.path("link/.env");

  AppState state;
  register_scan(state, tree.root(), {env, local, odd, loose});
  const auto got = git_status(state, {linked, local, odd, loose, env}, {kHelper});
  ASSERT_TRUE(got.has_value()) << describe(got.error());
  const std::vector<GitStatusEntry> want{
      GitFileStatus{linked, GitState::Tracked, false},    GitFileStatus{local, GitState::Ignored, false},
      GitFileStatus{odd, GitState::Untracked, false},     GitFileStatus{loose, GitState::None, std::nullopt},
      GitFileStatus{env, GitState::Tracked, false},
  };
  EXPECT_EQ(text(*got), text(want));
}

// A helper that is missing, cannot run, fails, dies or answers wrongly makes
// the call an IoError saying so; none of it harms this process, not even a
// helper that leaves before reading what it was sent.
TEST(GitStatus, HelperThatDoesNotAnswerFailsTheCall) {
  TempTree tree;
  std::vector<std::string> envs;
  // Enough paths that the input outgrows the socket's buffer.
  for (int i = 0; i < 3000; ++i) envs.push_back(tree.file("app/" + std::string(40, 'p') + std::to_string(i) + "/.env", ""));
  AppState state;
  register_scan(state, tree.root(), {});
  {
    std::scoped_lock lock(state.allowed_files.mutex);
    state.allowed_files.value = {envs.begin(), envs.end()};
  }
  const auto script = [&](const std::string& name, const std::string& body) {
    const std::string path = tree.file("helpers/" + name, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  };
  const struct {
    std::string helper;
    std::vector<std::string> paths;
    std::string error;
  } cases[] = {
      {"", {envs[0]}, "git lookups cannot run: tessary-git-lookup is missing"},
      {tree.path("helpers/absent"), {envs[0]}, "git lookups cannot run: No such file or directory (os error 2)"},
      {tree.file("helpers/plain", "not a program"), {envs[0]}, "git lookups cannot run: Permission denied (os error 13)"},
      {script("reason", "cat >/dev/null; echo 'libgit2 could not start: no memory'; exit 1"), {envs[0]},
       "libgit2 could not start: no memory"},
      {script("early", "exit 3"), envs, "the git lookup failed with exit status 3"},
      {script("killed", "kill -9 $$"), envs, "the git lookup ended by signal 9"},
      {script("short", "cat >/dev/null; echo 'tracked 1'"), {envs[0], envs[1]},
       "the git lookup answered with 1 answers for 2 files"},
      {script("garbled", "cat >/dev/null; echo 'tracked yes'"), {envs[0]},
       "the git lookup answered with a line it cannot read: tracked yes"},
  };
  for (const auto& c : cases) {
    const auto got = git_status(state, c.paths, {c.helper});
    ASSERT_FALSE(got.has_value()) << c.helper;
    EXPECT_EQ(got.error(), AppError::io(c.error)) << c.helper;
  }
}

// An ignore file that is a FIFO nobody writes blocks the helper for good
// (git itself would wait too): at its time limit it is killed and the call
// says so. Without a limit this test would never end.
TEST(GitStatus, HelperBlockedOnAFifoTimesOut) {
  const struct {
    std::string name;
    std::string fifo_rel;  // below the repository
    bool as_excludes_file;
  } cases[] = {
      {".gitignore", ".gitignore", false},
      {"core.excludesFile", "../global-ignore", true},
  };
  for (const auto& c : cases) {
    TempTree tree;
    const std::string app = tree.dir("app");
    git_init(app);
    const std::string fifo = app + "/" + c.fifo_rel;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << c.name;
    if (c.as_excludes_file) git(app, {"config", "core.excludesFile", fifo});
    const std::string env = tree.file("app/.env", "A=1\n");
    AppState state;
    register_scan(state, tree.root(), {env});
    const auto got = git_status(state, {env}, {kHelper, std::chrono::milliseconds(500)});
    ASSERT_FALSE(got.has_value()) << c.name;
    EXPECT_EQ(got.error(), AppError::io("the git lookup took too long", AppError::Reason::TimedOut)) << c.name;
  }
}

}  // namespace
}  // namespace tessary
