#include "gitinfo/git_status.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../envfile/env_fixture.h"
#include "git_fixture.h"
#include "wire/json.h"

namespace tessary {
namespace {

using namespace testing_support;
using git_test::git;
using git_test::git_init;

const bool kIsolated = git_test::install_isolated_git();

struct Expected {
  std::string rel;  // below the tree's root
  GitState state;
  std::optional<bool> backup_ignored;
};

// Registers `files` as the last scan of `tree`, asks git_status about all of
// them in one call, and compares each answer with the table, naming the file.
void expect_statuses(const TempTree& tree, const std::vector<Expected>& table) {
  AppState state;
  std::vector<std::string> paths;
  for (const auto& row : table) paths.push_back(tree.path(row.rel));
  {
    std::scoped_lock lock(state.scan_root.mutex, state.allowed_files.mutex);
    state.scan_root.value = tree.root();
    state.allowed_files.value = {paths.begin(), paths.end()};
  }
  const auto got = git_status(state, paths);
  ASSERT_TRUE(got.has_value()) << describe(got.error());
  ASSERT_EQ(got->size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(json_text(Json((*got)[i])),
              json_text(Json(GitFileStatus{paths[i], table[i].state, table[i].backup_ignored})))
        << table[i].rel;
  }
}

// One repository and every way its rules can see a file.
TEST(GitStatus, OneRepositoryTrackedIgnoredAndUntracked) {
  TempTree tree;
  const std::string app = tree.dir("app");
  git_init(app);
  tree.file("app/.gitignore", ".env.production\n.env.local\n/..env.backup-*\n");
  tree.file("app/services/.gitignore", ".env.test\n*.backup-*\n");
  tree.file("app/.git/info/exclude", ".env.excluded\n");
  const std::string excludes = tree.file("global-ignore", ".env.global\n");
  git(app, {"config", "core.excludesFile", excludes});
  for (const char* rel : {".env", ".env.production", ".env.local", ".env.excluded", ".env.global", ".env.new",
                          "services/api/.env.test", "services/api/.env"}) {
    tree.file(std::string("app/") + rel, "A=1\n");
  }
  git(app, {"add", ".env", "services/api/.env"});
  git(app, {"add", "-f", ".env.production"});

  expect_statuses(tree, {
                            {"app/.env", GitState::Tracked, true},
                            {"app/.env.production", GitState::Tracked, false},  // tracked wins over ignored
                            {"app/.env.local", GitState::Ignored, false},
                            {"app/.env.excluded", GitState::Ignored, false},     // .git/info/exclude
                            {"app/.env.global", GitState::Ignored, false},       // core.excludesFile
                            {"app/.env.new", GitState::Untracked, false},
                            {"app/services/api/.env.test", GitState::Ignored, true},  // nested .gitignore
                            {"app/services/api/.env", GitState::Tracked, true},
                        });
}

// Repositories inside repositories: the innermost one answers, whether its
// .git is a folder (nested clone), or a file (worktree, submodule). The outer
// repository ignores every env file, so an answer from it would show.
TEST(GitStatus, InnermostRepositoryAnswers) {
  TempTree tree;
  const std::string outer = tree.dir("outer");
  git_init(outer);
  tree.file("outer/.gitignore", ".env*\n");
  tree.file("outer/.env", "A=1\n");

  const std::string inner = tree.dir("outer/inner");
  git_init(inner);
  tree.file("outer/inner/.env", "A=1\n");
  tree.file("outer/inner/.env.local", "A=1\n");
  git(inner, {"add", ".env"});

  // A worktree of another repository, checked out inside the outer one.
  const std::string main = tree.dir("main");
  git_init(main);
  tree.file("main/.env", "A=1\n");
  git(main, {"add", ".env"});
  git(main, {"commit", "-q", "-m", "env"});
  git(main, {"worktree", "add", "-q", outer + "/wt"});
  tree.file("outer/wt/only-here/.env.wt", "A=1\n");
  git(outer + "/wt", {"add", "only-here/.env.wt"});  // in the worktree's index, not main's
  tree.file("outer/wt/.env.untracked", "A=1\n");

  // A submodule: its .git file leads into the outer repository's modules.
  const std::string lib = tree.dir("lib");
  git_init(lib);
  tree.file("lib/.env", "A=1\n");
  git(lib, {"add", ".env"});
  git(lib, {"commit", "-q", "-m", "env"});
  git(outer, {"-c", "protocol.file.allow=always", "submodule", "add", "-q", lib, "sub"});

  // A .git folder that holds no repository is passed by, as git passes it.
  tree.dir("outer/plain/.git");
  tree.file("outer/plain/.env", "A=1\n");

  expect_statuses(tree, {
                            {"outer/.env", GitState::Ignored, false},
                            {"outer/inner/.env", GitState::Tracked, false},
                            {"outer/wt/.env", GitState::Tracked, false},
                            {"outer/inner/.env.local", GitState::Untracked, false},
                            {"outer/wt/only-here/.env.wt", GitState::Tracked, false},
                            {"outer/wt/.env.untracked", GitState::Untracked, false},
                            {"outer/sub/.env", GitState::Tracked, false},
                            {"outer/plain/.env", GitState::Ignored, false},
                            {"main/.env", GitState::Tracked, false},
                        });
}

TEST(GitStatus, NoRepositoryHasNoBackupAnswer) {
  TempTree tree;
  tree.file("loose/.env", "A=1\n");
  expect_statuses(tree, {{"loose/.env", GitState::None, std::nullopt}});
}

// Root reads everything, so the unreadable repositories are met by an
// unprivileged child. A readable repository of the same user in the same
// child answers normally, so "unknown" cannot come from the child being
// unable to read repositories at all (or from their owner).
TEST(GitStatus, UnreadableRepositoryIsUnknownNotSomeoneElses) {
  TempTree tree;
  const std::string outer = tree.dir("outer");
  git_init(outer);
  tree.file("outer/.env", "A=1\n");
  git(outer, {"add", ".env"});
  for (const char* name : {"locked", "noindex"}) {
    const std::string repo = tree.dir(std::string("outer/") + name);
    git_init(repo);
    tree.file(std::string("outer/") + name + "/.env", "A=1\n");
    git(repo, {"add", ".env"});
  }
  give_to_nobody(outer);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(outer)) give_to_nobody(entry.path());
  ASSERT_EQ(::chmod(tree.path("outer/locked/.git").c_str(), 0), 0);
  ASSERT_EQ(::chmod(tree.path("outer/noindex/.git/index").c_str(), 0), 0);

  AppState state;
  const std::vector<std::string> paths{tree.path("outer/.env"), tree.path("outer/locked/.env"),
                                       tree.path("outer/noindex/.env")};
  {
    std::scoped_lock lock(state.scan_root.mutex, state.allowed_files.mutex);
    state.scan_root.value = tree.root();
    state.allowed_files.value = {paths.begin(), paths.end()};
  }
  const std::string answer = run_as_nobody([&] {
    const auto got = git_status(state, paths);
    return got ? json_text(Json(*got)) : describe(got.error());
  });
  Json want = Json::array();
  want.push_back(Json(GitFileStatus{paths[0], GitState::Tracked, false}));
  want.push_back(Json(GitFileStatus{paths[1], GitState::Unknown, std::nullopt}));
  want.push_back(Json(GitFileStatus{paths[2], GitState::Unknown, std::nullopt}));
  EXPECT_EQ(answer, json_text(want));
}

// Every path passes the guard before any repository is read; the first one
// refused decides the error.
TEST(GitStatus, FirstPathRefusedByTheGuardFailsTheCall) {
  TempTree tree;
  git_init(tree.dir("app"));
  const std::string env = tree.file("app/.env", "A=1\n");
  const std::string other = tree.file("app/.env.other", "A=1\n");  // not in the scan
  const std::string gone = tree.path("app/.env.gone");

  AppState before_scan;
  auto got = git_status(before_scan, {env});
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), AppError::invalid_root_path());

  AppState state;
  register_scan(state, tree.root(), {env});
  got = git_status(state, {env, other, gone});
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), AppError::path_not_allowed());
  got = git_status(state, {env, gone, other});
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), AppError::from_errno(ENOENT));

  got = git_status(state, {});
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->empty());
  // The same file twice is answered twice, in place.
  got = git_status(state, {env, env});
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->size(), 2u);
  EXPECT_EQ((*got)[1], (GitFileStatus{env, GitState::Untracked, false}));
}

}  // namespace
}  // namespace tessary
