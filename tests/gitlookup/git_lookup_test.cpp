#include "gitlookup/git_lookup.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../envfile/env_fixture.h"
#include "git_fixture.h"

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

// Looks all of `table`'s files up in one call and compares each answer with
// the table, naming the file.
void expect_statuses(const TempTree& tree, const std::vector<Expected>& table) {
  std::vector<std::string> paths;
  for (const auto& row : table) paths.push_back(std::filesystem::canonical(tree.path(row.rel)));
  const auto got = lookup_git_states(paths);
  ASSERT_TRUE(got.has_value()) << describe(got.error());
  ASSERT_EQ(got->size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(encode_verdicts({(*got)[i]}), encode_verdicts({{table[i].state, table[i].backup_ignored}}))
        << table[i].rel;
  }
}

// One repository and every way its rules can see a file.
TEST(GitLookup, OneRepositoryTrackedIgnoredAndUntracked) {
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
TEST(GitLookup, InnermostRepositoryAnswers) {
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

TEST(GitLookup, NoRepositoryHasNoBackupAnswer) {
  TempTree tree;
  tree.file("loose/.env", "A=1\n");
  expect_statuses(tree, {{"loose/.env", GitState::None, std::nullopt}});
}

// Root reads everything, so the unreadable repositories are met by an
// unprivileged child. A readable repository of the same user in the same
// child answers normally, so "unknown" cannot come from the child being
// unable to read repositories at all (or from their owner).
TEST(GitLookup, UnreadableRepositoryIsUnknownNotSomeoneElses) {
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

  const std::vector<std::string> paths{tree.path("outer/.env"), tree.path("outer/locked/.env"),
                                       tree.path("outer/noindex/.env")};
  const std::string answer = run_as_nobody([&] {
    const auto got = lookup_git_states(paths);
    return got ? encode_verdicts(*got) : describe(got.error());
  });
  EXPECT_EQ(answer, encode_verdicts({{GitState::Tracked, false},
                                     {GitState::Unknown, std::nullopt},
                                     {GitState::Unknown, std::nullopt}}));
}

// Git will not open a repository another user owns (unless safe.directory
// says so), and libgit2 1.5 reports that refusal as "not found": such a
// repository must answer "unknown" for its files, not hand them to the
// repository around it (which ignores every env file here, so its answer
// would show). An empty .git folder of another user is still passed by.
// Checked both ways: as root meeting nobody's repository, and as nobody
// meeting root's.
TEST(GitLookup, RepositoryOfAnotherOwnerIsUnknown) {
  TempTree tree;
  const std::string outer = tree.dir("outer");
  git_init(outer);
  tree.file("outer/.gitignore", ".env*\n");
  const std::string theirs = tree.dir("outer/theirs");
  git_init(theirs);
  tree.file("outer/theirs/.env", "A=1\n");
  git(theirs, {"add", ".env"});
  tree.dir("outer/empty/.git");
  tree.file("outer/empty/.env", "A=1\n");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(theirs)) give_to_nobody(entry.path());
  give_to_nobody(theirs);
  give_to_nobody(tree.path("outer/empty/.git"));

  expect_statuses(tree, {
                            {"outer/theirs/.env", GitState::Unknown, std::nullopt},
                            {"outer/empty/.env", GitState::Ignored, false},
                        });

  // The same tree the other way round: nobody owns the outer repository and
  // meets root's inside it.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(outer)) {
    const bool in_theirs = entry.path().string().starts_with(theirs);
    if (::chown(entry.path().c_str(), in_theirs ? 0 : kNobody, in_theirs ? 0 : kNobody) != 0) FAIL();
  }
  give_to_nobody(outer);
  ASSERT_EQ(::chown(theirs.c_str(), 0, 0), 0);
  const std::vector<std::string> paths{tree.path("outer/theirs/.env"), tree.path("outer/empty/.env")};
  const std::string answer = run_as_nobody([&] {
    const auto got = lookup_git_states(paths);
    return got ? encode_verdicts(*got) : describe(got.error());
  });
  EXPECT_EQ(answer, encode_verdicts({{GitState::Unknown, std::nullopt}, {GitState::Ignored, false}}));
}

}  // namespace
}  // namespace tessary
