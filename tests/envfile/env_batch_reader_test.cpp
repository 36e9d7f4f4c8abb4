#include "envfile/env_batch_reader.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "env_fixture.h"
#include "envfile/env_reader.h"

namespace tessary {
namespace {

using namespace testing_support;

std::string describe(const EnvReadEntry& entry) {
  return entry.path + ": " + (entry.outcome ? "document" : testing_support::describe(entry.outcome.error()));
}

class ReadEnvFiles : public ::testing::Test {
 protected:
  TempTree tree;
  AppState state;
};

// Every path gets its own answer, in the order sent: a refusal or a failed
// read touches that entry alone.
TEST_F(ReadEnvFiles, AnswersEachPathInOrderWithItsDocumentOrItsError) {
  const std::string a = tree.file("api/.env", "A=1\nexport B='x y'\n");
  const std::string gone = tree.file("api/.env.local", "C=3\n");
  const std::string binary = tree.file("web/.env", std::string("D=\xFF\n"));
  const std::string b = tree.file("web/.env.production", "E=5");
  const std::string unscanned = tree.file("web/.env.test", "F=6\n");
  TempTree elsewhere;
  const std::string outside = elsewhere.file(".env", "G=7\n");
  register_scan(state, tree.root(), {a, gone, binary, b});
  ASSERT_EQ(::unlink(gone.c_str()), 0);

  const std::vector<std::string> paths = {b, outside, gone, a, unscanned, binary, a};
  const auto entries = read_env_files(state, paths);
  ASSERT_EQ(entries.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(entries[i].path, paths[i]) << i;

  // The documents are read_env_file's, field for field.
  for (const std::size_t i : {0u, 3u, 6u}) {
    ASSERT_TRUE(entries[i].outcome) << describe(entries[i]);
    EXPECT_EQ(*entries[i].outcome, *read_env_file(state, paths[i])) << paths[i];
  }
  EXPECT_EQ(entries[0].outcome->lines, (std::vector<EnvLine>{KvLine{"E", "5", false, "E=5"}}));

  // The guard's errors, unchanged: outside the root, and inside it but not scanned.
  EXPECT_EQ(entries[1].outcome, std::unexpected(AppError::path_not_allowed()));
  EXPECT_EQ(entries[4].outcome, std::unexpected(AppError::path_not_allowed()));
  // A scanned file deleted since: the guard cannot resolve it.
  ASSERT_FALSE(entries[2].outcome);
  EXPECT_EQ(entries[2].outcome.error(), read_env_file(state, gone).error());
  EXPECT_EQ(entries[2].outcome.error().kind, AppError::Kind::IoError);
  // Admitted, but the reader refuses it.
  EXPECT_EQ(entries[5].outcome, std::unexpected(AppError::io("stream did not contain valid UTF-8")));
}

TEST_F(ReadEnvFiles, BeforeAnyScanEveryPathIsRefused) {
  const std::string a = tree.file(".env", "A=1\n");
  const auto entries = read_env_files(state, {a, a});
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& entry : entries) EXPECT_EQ(entry.outcome, std::unexpected(AppError::invalid_root_path()));
  EXPECT_TRUE(read_env_files(state, {}).empty());
}

// Past the call's budget an admitted file is left unread with a reason; a
// refused one still gets the guard's reason.
TEST_F(ReadEnvFiles, StopsReadingOnceTheBudgetIsSpent) {
  const std::string a = tree.file("a/.env", "A=123456\n");  // 9 bytes
  const std::string b = tree.file("b/.env", "B=123456\n");
  const std::string c = tree.file("c/.env", "C=123456\n");
  const std::string unscanned = tree.file("d/.env", "D=1\n");
  register_scan(state, tree.root(), {a, b, c});

  const auto entries = read_env_files(state, {a, b, unscanned, c}, 10);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_TRUE(entries[0].outcome) << describe(entries[0]);
  EXPECT_TRUE(entries[1].outcome) << describe(entries[1]);  // 9 < 10: still read
  EXPECT_EQ(entries[2].outcome, std::unexpected(AppError::path_not_allowed()));
  EXPECT_EQ(entries[3].outcome, std::unexpected(AppError::io(
                                    "not read: this call already read 18 bytes, and one call reads at most 10; "
                                    "read the file on its own")));
}

TEST(EnvReadEntryJson, WritesThePathThenTheDocumentOrTheError) {
  EnvDocument document;
  document.file = {"id", "/p/.env", ".env", "/p", 3, 7};
  document.lines = {KvLine{"A", "1", false, "A=1"}};
  document.content_hash = "sha256:00";
  document.line_ending = "\n";
  const std::vector<EnvReadEntry> entries = {
      {"/p/.env", document},
      {"/q/.env", std::unexpected(AppError::path_not_allowed())},
      {"/r/\xFF.env", std::unexpected(AppError::io("gone"))},
  };
  EXPECT_EQ(json_text(Json(entries)),
            R"([{"path":"/p/.env","document":{"file":{"id":"id","absolutePath":"/p/.env","fileName":".env",)"
            R"("folderPath":"/p","size":3,"modifiedAt":7},"lines":[{"kind":"kv","key":"A","value":"1",)"
            R"("hasExport":false,"raw":"A=1"}],"contentHash":"sha256:00","lineEnding":"\n"}},)"
            R"({"path":"/q/.env","error":{"type":"PathNotAllowed"}},)"
            "{\"path\":\"/r/\xEF\xBF\xBD.env\",\"error\":{\"type\":\"IoError\",\"message\":\"gone\"}}]");
}

}  // namespace
}  // namespace tessary
