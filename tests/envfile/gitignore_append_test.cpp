// The .gitignore fix: a pattern line appended beside a scanned env file,
// inside a repository only.

#include <gtest/gtest.h>

#include <filesystem>

#include "env_fixture.h"
#include "envfile/gitignore_append.h"

namespace tessary {
namespace {

using namespace testing_support;

// Adds the reason in brackets, because several refusals here share the IoError kind and differ in
// their reason.
std::string outcome(const std::expected<GitignoreAppend, AppError>& r) {
  if (!r) return describe(r.error()) + " [" + std::string(reason_name(r.error().reason)) + "]";
  return r->added ? "added" : "there already";
}

// The env file lies in app/ while .git lies one level up, so an append succeeds only if the
// repository search climbs to parent folders.
class GitignoreAppendTest : public RegisteredEnvFile {
 protected:
  void SetUp() override {
    RegisteredEnvFile::SetUp();
    tree.dir(".git");  // the tree's root is the repository's top
  }
  std::string gitignore() const { return folder() + "/.gitignore"; }
};

// An unterminated last line gets a line feed before the pattern, so "node_modules" does not turn
// into "node_modules.env". That line feed is plain even where the file uses CRLF.
TEST_F(GitignoreAppendTest, AppendsALineEndingWhatWasThereFirst) {
  const struct {
    std::string before;
    std::string after;
  } cases[] = {
      {"node_modules", "node_modules\n.env\n"},
      {"node_modules\n", "node_modules\n.env\n"},
      {"", ".env\n"},
      {"a\r\nb", "a\r\nb\n.env\n"},
  };
  for (const auto& c : cases) {
    tree.file("app/.gitignore", c.before, 0640);
    EXPECT_EQ(outcome(append_to_gitignore(state, env, ".env")), "added") << c.before;
    EXPECT_EQ(read_bytes(gitignore()), c.after) << c.before;
    EXPECT_EQ(mode_of(gitignore()), 0640u);
  }
  // A line that is there already is not added twice.
  EXPECT_EQ(outcome(append_to_gitignore(state, env, ".env")), "there already");
  EXPECT_EQ(names_in(folder()), (std::set<std::string>{".env", ".gitignore"}));
}

TEST_F(GitignoreAppendTest, MakesAnAbsentOne) {
  EXPECT_EQ(outcome(append_to_gitignore(state, env, "/.env")), "added");
  EXPECT_EQ(read_bytes(gitignore()), "/.env\n");
  EXPECT_EQ(mode_of(gitignore()), 0644u);
  EXPECT_EQ(names_in(folder()), (std::set<std::string>{".env", ".gitignore"}));
}

TEST_F(GitignoreAppendTest, RefusesWhatItMayNotWrite) {
  // Root could write a 0444 file, so this refusal has to come from the mode bits, not from a
  // failed open.
  tree.file("app/.gitignore", "x\n", 0444);
  EXPECT_EQ(outcome(append_to_gitignore(state, env, ".env")), "IoError: the file is read-only [readOnly]");
  EXPECT_EQ(read_bytes(gitignore()), "x\n");

  // As a user who may write the folder but not root's .gitignore in it.
  ::chmod(gitignore().c_str(), 0644);
  // Owning the folder is enough to replace a file in it by rename, so the refusal must rest on the
  // file's own permissions.
  give_to_nobody(folder());
  EXPECT_EQ(run_as_nobody([&] { return outcome(append_to_gitignore(state, env, ".env")); }),
            "IoError: the file is read-only [readOnly]");
  EXPECT_EQ(read_bytes(gitignore()), "x\n");

  for (const std::string& pattern : std::vector<std::string>{"", "a\nb", "a\rb"}) {
    EXPECT_EQ(outcome(append_to_gitignore(state, env, pattern)), "IoError: not a pattern line [invalidName]");
  }
  std::filesystem::remove_all(tree.path(".git"));
  EXPECT_EQ(outcome(append_to_gitignore(state, env, ".env")),
            "IoError: no git repository holds this folder [notInRepository]");
  // This path is neither created nor registered, and the repository is gone by now. Only the error
  // kind is compared, which leaves the exact cause open.
  EXPECT_EQ(outcome(append_to_gitignore(state, tree.path("other/.env"), ".env")).substr(0, 7), "IoError");
  EXPECT_EQ(read_bytes(gitignore()), "x\n");
}

}  // namespace
}  // namespace tessary
