// Read-only files: the document says so, and a save refuses them unless
// the page passes the flag that replaces them, keeping their mode.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "env_fixture.h"
#include "envfile/env_reader.h"
#include "envfile/env_writer.h"

namespace tessary {
namespace {

using namespace testing_support;

std::string outcome(const std::expected<void, AppError>& r) {
  return r ? "ok" : describe(r.error()) + " [" + std::string(reason_name(r.error().reason)) + "]";
}

std::string read_only_text(AppState& state, const std::string& path) {
  auto document = read_env_file(state, path);
  if (!document) return describe(document.error());
  return document->read_only ? "read-only" : "writable";
}

using ReadOnlyFile = RegisteredEnvFile;

TEST_F(ReadOnlyFile, NoOwnerWriteBitIsReadOnlyEvenForRoot) {
  for (const mode_t mode : {0444u, 0400u, 0464u, 0555u}) {
    ASSERT_EQ(::chmod(env.c_str(), mode), 0);
    EXPECT_EQ(read_only_text(state, env), "read-only") << std::oct << mode;
    EXPECT_EQ(outcome(write_env_file(state, env, "NEW=1\n", {})), "IoError: the file is read-only [readOnly]");
    EXPECT_EQ(read_bytes(env), "OLD=1\n");
    EXPECT_EQ(names_in(folder()), std::set<std::string>{".env"});

    ASSERT_EQ(outcome(write_env_file(state, env, "NEW=1\n", {.replace_read_only = true})), "ok");
    EXPECT_EQ(read_bytes(env), "NEW=1\n");
    EXPECT_EQ(mode_of(env), mode);
    ASSERT_EQ(outcome(write_env_file(state, env, "OLD=1\n", {.replace_read_only = true})), "ok");
  }
  ASSERT_EQ(::chmod(env.c_str(), 0640), 0);
  EXPECT_EQ(read_only_text(state, env), "writable");
  EXPECT_EQ(outcome(write_env_file(state, env, "NEW=1\n", {})), "ok");
}

// Root's file in a folder nobody may write: nobody could replace the file
// (the rename would pass), so it is read-only for them, though its bits let
// its owner write.
TEST_F(ReadOnlyFile, AFileThisUserCannotWriteIsReadOnly) {
  give_to_nobody(folder());
  ASSERT_EQ(::chmod(env.c_str(), 0644), 0);
  // One step after another: the replacing save comes last.
  const std::string got = run_as_nobody([&] {
    std::string seen = read_only_text(state, env);
    seen += ", " + outcome(write_env_file(state, env, "NEW=1\n", {}));
    seen += ", " + outcome(write_env_file(state, env, "NEW=1\n", {.replace_read_only = true}));
    return seen;
  });
  EXPECT_EQ(got, "read-only, IoError: the file is read-only [readOnly], ok");
  EXPECT_EQ(read_bytes(env), "NEW=1\n");
  // A file of theirs is writable to them.
  give_to_nobody(env);
  EXPECT_EQ(run_as_nobody([&] { return read_only_text(state, env); }), "writable");
}

}  // namespace
}  // namespace tessary
