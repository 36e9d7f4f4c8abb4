// Copies left by interrupted saves: found by our own name, mode and owner
// only, counted when the file is read, removed on request, and nothing else
// beside the file is ever counted or touched.

#include "envfile/leftover_temps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "env_fixture.h"
#include "envfile/env_reader.h"
#include "wire/json.h"

namespace tessary {
namespace {

using namespace testing_support;

TEST(LeftoverTemps, OnlyOurNamesForThisFile) {
  const struct {
    const char* name;
    bool ours;
  } cases[] = {
      {"..env.tmp-20261216203344", true},
      {"..env.tmp-20261216203344-1", true},
      {"..env.tmp-20261216203344-9999", true},
      {"..env.tmp-20261216203344-10000", false},  // the counter stops at 9999
      {"..env.tmp-20261216203344-01", false},
      {"..env.tmp-20261216203344-", false},
      {"..env.tmp-2026121620334", false},  // 13 digits
      {"..env.tmp-2026121620334x", false},
      {"..env.tmp-20261216203344.bak", false},
      {"..env.backup-20261216203344", false},  // a backup is kept on purpose
      {"..env.local.tmp-20261216203344", false},  // another file's
      {".env.tmp-20261216203344", false},
      {"..env.tmp-", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_temp_name_of(c.name, ".env"), c.ours) << c.name;
  EXPECT_TRUE(is_temp_name_of(temp_name_of(".env.local", "20261216203344"), ".env.local"));
}

// Beside the file: two copies of ours, and files that bear our name but are
// not what a save of ours leaves (another mode, a link, another owner, a
// second name), plus a backup. Only ours are counted and removed.
TEST(LeftoverTemps, CountedWhenReadAndRemovedOnRequestWithNothingElse) {
  TempTree tree;
  const std::string env = tree.file("app/.env", "A=1\n", 0600);
  const std::string ours1 = tree.file("app/..env.tmp-20261216203344", "A=half", 0600);
  const std::string ours2 = tree.file("app/..env.tmp-20261216203344-1", "A=2\n", 0600);
  tree.file("app/..env.tmp-20261216203345", "A=3\n", 0644);
  tree.file("app/..env.backup-20261216203344", "A=0\n", 0600);
  const std::string foreign = tree.file("app/..env.tmp-20261216203346", "theirs", 0600);
  ASSERT_EQ(::chown(foreign.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::symlink(env.c_str(), tree.path("app/..env.tmp-20261216203347").c_str()), 0);
  const std::string linked = tree.file("app/..env.tmp-20261216203348", "A=4\n", 0600);
  ASSERT_EQ(::link(linked.c_str(), tree.path("app/kept-elsewhere").c_str()), 0);
  AppState state;
  register_scan(state, tree.root(), {env});

  auto document = read_env_file(state, env);
  ASSERT_TRUE(document) << document.error().message;
  EXPECT_EQ(document->leftover_temps, 2u);
  EXPECT_EQ(Json(*document)["leftoverTemps"], 2);

  const std::set<std::string> before = names_in(tree.path("app"));
  auto removed = remove_leftover_temps(state, env);
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(*removed, 2u);
  std::set<std::string> expected = before;
  expected.erase("..env.tmp-20261216203344");
  expected.erase("..env.tmp-20261216203344-1");
  EXPECT_EQ(names_in(tree.path("app")), expected);
  EXPECT_EQ(read_bytes(env), "A=1\n");

  document = read_env_file(state, env);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->leftover_temps, 0u);
  EXPECT_FALSE(Json(*document).contains("leftoverTemps"));  // the record as it always was
}

// A copy is 0600 while it is written and takes the target's bits once it is
// whole (only the owner's when the target's group could not be kept): a
// save cut short at either moment leaves one of ours; any other mode is not.
TEST(LeftoverTemps, OurCopiesHaveTheTargetsBitsOr0600) {
  const struct {
    mode_t target;
    mode_t copy;
    bool ours;
  } cases[] = {
      {0644, 0644, true},   {0644, 0600, true},   {0644, 0640, false}, {0644, 0664, false},
      {0644, 0666, false},  {0644, 0755, false},  {0644, 04644, false}, {0644, 0400, false},
      {0600, 0600, true},   {0600, 0644, false},  {0600, 0400, false},  {0640, 0640, true},
      {0640, 0600, true},   {0640, 0604, false},  {0444, 0444, true},   {0444, 0400, true},
      {0444, 0440, false},
  };
  for (const auto& c : cases) {
    TempTree tree;
    const std::string env = tree.file("app/.env", "A=1\n", c.target);
    tree.file("app/..env.tmp-20261216203344", "A=2\n", c.copy);
    AppState state;
    register_scan(state, tree.root(), {env});
    std::ostringstream at;
    at << "target " << std::oct << c.target << ", copy " << c.copy;
    auto document = read_env_file(state, env);
    ASSERT_TRUE(document) << document.error().message;
    EXPECT_EQ(document->leftover_temps, c.ours ? 1u : 0u) << at.str();
    auto removed = remove_leftover_temps(state, env);
    ASSERT_TRUE(removed) << removed.error().message;
    EXPECT_EQ(*removed, c.ours ? 1u : 0u) << at.str();
    EXPECT_EQ(names_in(tree.path("app")).size(), c.ours ? 1u : 2u) << at.str();
  }
}

// Root saving another user's file gives the copy that user as owner; such a
// copy is one of ours too.
TEST(LeftoverTemps, RootsCopiesOfAnotherUsersFileBelongToThatUser) {
  ASSERT_EQ(::geteuid(), 0u) << "run as root, as CI does";
  TempTree tree;
  const std::string env = tree.file("app/.env", "A=1\n", 0600);
  const std::string copy = tree.file("app/..env.tmp-20261216203344", "A=2\n", 0600);
  ASSERT_EQ(::chown(env.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chown(copy.c_str(), kNobody, kNobody), 0);
  AppState state;
  register_scan(state, tree.root(), {env});
  auto removed = remove_leftover_temps(state, env);
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(*removed, 1u);
  EXPECT_EQ(names_in(tree.path("app")), std::set<std::string>{".env"});
}

TEST(LeftoverTemps, RemovingGoesThroughTheGuard) {
  TempTree tree;
  const std::string env = tree.file("app/.env", "A=1\n");
  const std::string unlisted = tree.file("app/.env.other", "B=1\n");
  tree.file("app/..env.other.tmp-20261216203344", "B=2\n", 0600);
  AppState state;
  register_scan(state, tree.root(), {env});
  const auto refused = remove_leftover_temps(state, unlisted);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), AppError::path_not_allowed());
  EXPECT_EQ(names_in(tree.path("app")).size(), 3u);
}

}  // namespace
}  // namespace tessary
