// New files from the page: made in a folder of the scan, or as a copy of a
// scanned file, under a checked name that is free, and admitted at once.

#include <gtest/gtest.h>

#include "env_fixture.h"
#include "envfile/env_reader.h"
#include "envfile/new_env_file.h"

namespace tessary {
namespace {

using namespace testing_support;

std::string outcome(const std::expected<EnvFileRef, AppError>& r) {
  if (!r) return describe(r.error()) + (r.error().kind == AppError::Kind::IoError
                                            ? " [" + std::string(reason_name(r.error().reason)) + "]"
                                            : "");
  return "made " + r->file_name;
}

using NewEnvFile = RegisteredEnvFile;

TEST_F(NewEnvFile, NamesAreChecked) {
  for (const std::string& name : std::vector<std::string>{".env", ".env.local", ".env.staging-2", ".env.a_b.c"}) {
    EXPECT_TRUE(is_new_env_file_name(name)) << name;
  }
  for (const std::string& name : std::vector<std::string>{"", ".env.", "env", ".envx", ".env/x", ".env.a b", ".env.ü", ".env.a\n", "x.env"}) {
    EXPECT_FALSE(is_new_env_file_name(name)) << name;
    EXPECT_EQ(outcome(create_env_file(state, folder(), name, "")), "IoError: not a name for an env file [invalidName]");
  }
}

TEST_F(NewEnvFile, CreatesAFreeNameAndAdmitsIt) {
  const auto made = create_env_file(state, folder(), ".env.local", "# from the example\nA=\n");
  ASSERT_EQ(outcome(made), "made .env.local");
  EXPECT_EQ(made->absolute_path, folder() + "/.env.local");
  EXPECT_EQ(made->folder_path, folder());
  EXPECT_EQ(made->size, 22u);
  EXPECT_EQ(read_bytes(folder() + "/.env.local"), "# from the example\nA=\n");
  EXPECT_EQ(mode_of(folder() + "/.env.local"), 0600u);
  // The guard lets the page open it at once.
  ASSERT_TRUE(read_env_file(state, made->absolute_path));
  EXPECT_EQ(names_in(folder()), (std::set<std::string>{".env", ".env.local"}));

  // A taken name is refused, and what is there stays.
  EXPECT_EQ(outcome(create_env_file(state, folder(), ".env", "X=1\n")),
            "IoError: a file of that name exists [alreadyExists]");
  EXPECT_EQ(read_bytes(env), "OLD=1\n");
  EXPECT_EQ(names_in(folder()), (std::set<std::string>{".env", ".env.local"}));

  // Only inside the scanned folder.
  TempTree elsewhere;
  EXPECT_EQ(outcome(create_env_file(state, elsewhere.root(), ".env", "")), "PathNotAllowed");
  AppState fresh;
  EXPECT_EQ(outcome(create_env_file(fresh, folder(), ".env.x", "")), "InvalidRootPath");
}

TEST_F(NewEnvFile, DuplicatesWithTheSourcesBytesAndMode) {
  const auto copy = duplicate_env_file(state, env, ".env.copy");
  ASSERT_EQ(outcome(copy), "made .env.copy");
  EXPECT_EQ(read_bytes(folder() + "/.env.copy"), "OLD=1\n");
  EXPECT_EQ(mode_of(folder() + "/.env.copy"), 0640u);
  ASSERT_TRUE(read_env_file(state, copy->absolute_path));
  EXPECT_EQ(outcome(duplicate_env_file(state, env, ".env.copy")), "IoError: a file of that name exists [alreadyExists]");
  EXPECT_EQ(outcome(duplicate_env_file(state, tree.file("app/.env.other", "x"), ".env.y")), "PathNotAllowed");
}

}  // namespace
}  // namespace tessary
