// Move to trash: the file goes to the user's trash (here a data folder of
// the test's own, on the same file system), and the guard forgets it.

#include "desktop/trash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "guard/fixture.h"

namespace tessary {
namespace {

using test::register_scan;
using test::TempTree;

TEST(Trash, MovesAScannedFileToTheTrashAndForgetsIt) {
  TempTree tree;
  // GIO reads the data folder once per process, at its first use.
  ::setenv("XDG_DATA_HOME", tree.dir("data").c_str(), 1);
  AppState state;
  const std::string env = tree.file("projects/app/.env.old", "SECRET=1\n");
  const std::string kept = tree.file("projects/app/.env", "A=1\n");
  register_scan(state, tree.path("projects"), {env, kept});

  ASSERT_TRUE(trash_env_file(state, env));
  EXPECT_FALSE(std::filesystem::exists(env));
  EXPECT_EQ(TempTree::read(tree.path("data/Trash/files/.env.old")), "SECRET=1\n");
  EXPECT_TRUE(std::filesystem::exists(tree.path("data/Trash/info/.env.old.trashinfo")));
  EXPECT_TRUE(std::filesystem::exists(kept));

  // Gone from the scan's files: neither trashed again nor recreated by a path.
  tree.file("projects/app/.env.old", "NEW=1\n");
  const auto again = trash_env_file(state, env);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, AppError::Kind::PathNotAllowed);
  EXPECT_EQ(TempTree::read(env), "NEW=1\n");
  EXPECT_FALSE(trash_env_file(state, tree.path("elsewhere/.env")));
}

}  // namespace
}  // namespace tessary
