// A save that names the bytes it expects to replace: it writes only over
// those, so an edit made by another program after the page read the file is
// never silently overwritten.

#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "env_fixture.h"
#include "envfile/content_hash.h"
#include "envfile/env_reader.h"
#include "envfile/env_writer.h"

namespace tessary {
namespace {

using namespace testing_support;

std::string outcome(const std::expected<void, AppError>& r) { return r ? "ok" : describe(r.error()); }

TEST(ContentHash, IsTheSha256OfTheExactBytes) {
  EXPECT_EQ(content_hash(""), "sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(content_hash("abc"), "sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_NE(content_hash("A=1\n"), content_hash("A=1\r\n"));
}

TEST(LineEnding, FollowsWhatMostLinesEndWith) {
  const struct {
    std::string_view text, ending;
  } cases[] = {
      {"", "\n"},           {"A=1", "\n"},          {"A=1\n", "\n"},          {"A=1\r\n", "\r\n"},
      {"A\r\nB\r\nC\n", "\r\n"}, {"A\r\nB\n", "\n"}, {"A\nB\nC\r\n", "\n"},    {"\r\n\r\n", "\r\n"},
      {"A=\r1\n", "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(line_ending_of(c.text), c.ending) << c.text;
}

class ConflictSafeSave : public ::testing::Test {
 protected:
  TempTree tree;
  AppState state;
  std::string env;

  void SetUp() override {
    env = tree.file("app/.env", "A=1\r\nB=2\r\n");
    register_scan(state, tree.root(), {env});
  }
};

TEST_F(ConflictSafeSave, TheReadDocumentCarriesTheHashAndLineEnding) {
  const auto document = read_env_file(state, env);
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ(document->content_hash, content_hash("A=1\r\nB=2\r\n"));
  EXPECT_EQ(document->line_ending, "\r\n");
}

TEST_F(ConflictSafeSave, WritesWhenTheFileIsAsRead) {
  const auto read = read_env_file(state, env);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(outcome(write_env_file(state, env, "A=2\n", WriteOptions{true}, read->content_hash)), "ok");
  EXPECT_EQ(read_bytes(env), "A=2\n");
  EXPECT_EQ(names_in(tree.path("app")).size(), 2u);  // the file and its backup
  // The next save expects what this one wrote.
  EXPECT_EQ(outcome(write_env_file(state, env, "A=3\n", WriteOptions{false}, content_hash("A=2\n"))), "ok");
  EXPECT_EQ(read_bytes(env), "A=3\n");
}

TEST_F(ConflictSafeSave, AChangedOrMissingTargetMakesNothingAndIsSaidAsItIs) {
  const std::string expected = content_hash("A=1\r\nB=2\r\n");
  for (const bool backup : {false, true}) {
    tree.file("app/.env", "A=1\r\nB=changed\r\n");
    EXPECT_EQ(outcome(write_env_file(state, env, "MINE=1\n", WriteOptions{backup}, expected)), "FileChanged");
    EXPECT_EQ(read_bytes(env), "A=1\r\nB=changed\r\n");
    EXPECT_EQ(names_in(tree.path("app")), std::set<std::string>{".env"}) << "backup " << backup;
  }
  // A target that is gone is said as such, with or without an expected hash,
  // and nothing is made; the error keeps its number and the path.
  ASSERT_EQ(::unlink(env.c_str()), 0);
  for (const auto& hash : {std::optional<std::string>{expected}, std::optional<std::string>{}}) {
    const auto gone = write_env_file(state, env, "MINE=1\n", WriteOptions{true}, hash);
    EXPECT_EQ(outcome(gone), "IoError: No such file or directory (os error 2)");
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error().os_error, ENOENT);
    EXPECT_EQ(gone.error().path, env);
    EXPECT_TRUE(names_in(tree.path("app")).empty());
  }
  // So is a file whose folder is gone.
  ASSERT_EQ(::rmdir(tree.path("app").c_str()), 0);
  EXPECT_EQ(outcome(write_env_file(state, env, "MINE=1\n", WriteOptions{false}, expected)),
            "IoError: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tessary
