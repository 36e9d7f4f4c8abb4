/*
 * Checks read_env_file on real files: what it returns for readable ones and which errors it gives
 * when it refuses. Tests build a file in a temporary tree, register it in an AppState as a
 * finished scan would, then read it through that state. The order matters, because a path must be
 * registered before a read gets past the guard. Several tests change the file after registering
 * it, so the read has to judge the file as it is at the time of the call.
 */
#include "envfile/env_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "env_fixture.h"
#include "guard/path_id.h"

namespace tessary {
namespace {

using namespace testing_support;

// Sets access and modification time alike. A failed ASSERT ends only this helper, so the calling
// test would carry on with the wrong time.
void set_mtime(const std::string& path, time_t seconds, long nanos) {
  const struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class ReadEnvFile : public ::testing::Test {
 protected:
  TempTree tree;
  AppState state;
};

TEST_F(ReadEnvFile, ReturnsTheLinesAndTheFileRecord) {
  const std::string content = "\xEF\xBB\xBF# top\r\nexport A=1\r\n \t\nB = 'x y'  \nnot a line";
  const std::string env = tree.file("app/.env.local", content);
  set_mtime(env, 1'700'000'000, 123'987'654);
  register_scan(state, tree.root(), {env});

  const auto doc = read_env_file(state, env);
  ASSERT_TRUE(doc) << describe(doc.error());
  // The 123'987'654 ns are cut to 123 ms, not rounded to 124. The size counts raw bytes, so the
  // byte-order mark and carriage returns are included.
  const EnvFileRef expected_file{hash_path(env), env, ".env.local", tree.path("app"),
                                 content.size(), 1'700'000'000'123};
  EXPECT_EQ(doc->file, expected_file);
  // CRLF and LF both end a line and neither stays in it. Quotes and trailing spaces stay in the
  // value, and the unterminated last line still counts.
  const std::vector<EnvLine> expected_lines = {
      UnknownLine{"\xEF\xBB\xBF# top"},  // the byte-order mark stays, so this is no comment
      KvLine{"A", "1", true, "export A=1"},
      BlankLine{},
      KvLine{"B", "'x y'  ", false, "B = 'x y'  "},
      UnknownLine{"not a line"},
  };
  EXPECT_EQ(doc->lines, expected_lines);
  // The text as read, byte for byte: what a blank line holds is only there.
  EXPECT_EQ(doc->text, content);
}

TEST_F(ReadEnvFile, ReportsTimesBeforeTheEpochAsZero) {
  const std::string env = tree.file(".env", "");
  // Five seconds before the epoch would be -5000 ms; the read reports 0 instead.
  set_mtime(env, -5, 0);
  register_scan(state, tree.root(), {env});
  const auto doc = read_env_file(state, env);
  ASSERT_TRUE(doc) << describe(doc.error());
  EXPECT_EQ(doc->file.modified_at, 0);
  EXPECT_EQ(doc->file.size, 0u);
  // An empty file still gives one blank line, not an empty list.
  EXPECT_EQ(doc->lines, std::vector<EnvLine>{BlankLine{}});
}

TEST_F(ReadEnvFile, DescribesTheFileByThePathAsSent) {
  const std::string env = tree.file("app/.env", "A=1");
  tree.dir("links");
  ASSERT_EQ(::symlink(env.c_str(), tree.path("links/.env.alias").c_str()), 0);
  register_scan(state, tree.root(), {env});

  // The id is the hash of the path as sent, so each spelling here gets an id other than the
  // canonical path's. A "." component drops out of the folder path, while ".." stays in it.
  struct Case {
    std::string path, folder, name;
  } const cases[] = {
      {tree.path("links/.env.alias"), tree.path("links"), ".env.alias"},
      {tree.root() + "/app/./.env", tree.path("app"), ".env"},
      {tree.root() + "/links/../app/.env", tree.root() + "/links/../app", ".env"},
  };
  for (const auto& c : cases) {
    const auto doc = read_env_file(state, c.path);
    ASSERT_TRUE(doc) << c.path << ": " << describe(doc.error());
    EXPECT_EQ(doc->file.absolute_path, c.path);
    EXPECT_EQ(doc->file.folder_path, c.folder) << c.path;
    EXPECT_EQ(doc->file.file_name, c.name) << c.path;
    EXPECT_EQ(doc->file.id, hash_path(c.path));
    EXPECT_NE(doc->file.id, hash_path(env));
    EXPECT_EQ(doc->file.size, 3u);  // the linked file's metadata, not the link's
  }
}

TEST_F(ReadEnvFile, PassesGuardRefusalsThroughUnchanged) {
  const std::string env = tree.file("app/.env", "A=1");
  const std::string other = tree.file("app/.env.other", "B=2");
  EXPECT_EQ(read_env_file(state, env).error(), AppError::invalid_root_path());

  register_scan(state, tree.root(), {env});
  // An existing but unregistered file is refused as not allowed, while a missing one gives ENOENT
  // although it was not registered either.
  EXPECT_EQ(read_env_file(state, other).error(), AppError::path_not_allowed());
  EXPECT_EQ(read_env_file(state, tree.path("app/.env.gone")).error(),
            AppError::from_errno(ENOENT));
  ASSERT_EQ(::unlink(env.c_str()), 0);  // deleted since the scan
  EXPECT_EQ(read_env_file(state, env).error(), AppError::from_errno(ENOENT));
}

TEST_F(ReadEnvFile, RefusesTextThatIsNotUtf8) {
  // In order: a byte UTF-8 never uses, a two-byte lead with nothing after it, an encoded surrogate
  // (U+D800), and an overlong form of "/".
  const std::string invalid[] = {"A=\xFF", "A=\xC3", "A=\xED\xA0\x80", "A=\xC0\xAF"};
  for (const auto& content : invalid) {
    const std::string env = tree.file(".env", content);
    register_scan(state, tree.root(), {env});
    EXPECT_EQ(read_env_file(state, env).error(), AppError::io("stream did not contain valid UTF-8"))
        << ::testing::PrintToString(content);
  }
}

TEST_F(ReadEnvFile, ReportsAFileItCannotOpen) {
  const std::string env = tree.file(".env", "A=1", 0600);  // root's, unreadable by others
  register_scan(state, tree.root(), {env});
  // The fork copies the AppState, so the registration made above also holds in the child.
  const std::string got = run_as_nobody([&] {
    const auto doc = read_env_file(state, env);
    return doc ? std::string("read") : describe(doc.error());
  });
  EXPECT_EQ(got, "IoError: Permission denied (os error 13)");
}

TEST_F(ReadEnvFile, RefusesWhatIsNoLongerARegularFile) {
  // Put in the scanned file's place after the scan. A FIFO with no writer
  // would block a plain open for ever; the call must answer at once.
  const std::string env = tree.file(".env", "A=1");
  register_scan(state, tree.root(), {env});
  ASSERT_EQ(::unlink(env.c_str()), 0);
  ASSERT_EQ(::mkfifo(env.c_str(), 0644), 0);
  EXPECT_EQ(read_env_file(state, env).error(), AppError::io("not a regular file", AppError::Reason::NotRegularFile));
  ASSERT_EQ(::unlink(env.c_str()), 0);
  ASSERT_EQ(::mkdir(env.c_str(), 0755), 0);
  EXPECT_EQ(read_env_file(state, env).error(), AppError::io("not a regular file", AppError::Reason::NotRegularFile));
}

TEST_F(ReadEnvFile, RefusesFilesOverSixtyFourMebibytes) {
  // Sparse: the size is real, the disk blocks are not.
  const std::string env = tree.file(".env", "");
  register_scan(state, tree.root(), {env});
  // 64 << 20 is 67108864, so one byte more gives the 67108865 in the message. A file of exactly
  // the limit is still read.
  constexpr off_t kLimit = off_t{64} << 20;
  ASSERT_EQ(::truncate(env.c_str(), kLimit + 1), 0);
  EXPECT_EQ(read_env_file(state, env).error(),
            AppError::io("file is too large (67108865 bytes; the limit is 64 MiB)", AppError::Reason::TooLarge));

  ASSERT_EQ(::truncate(env.c_str(), kLimit), 0);
  const auto doc = read_env_file(state, env);
  ASSERT_TRUE(doc) << describe(doc.error());
  EXPECT_EQ(doc->file.size, static_cast<std::uint64_t>(kLimit));
  ASSERT_EQ(doc->lines.size(), 1u);  // NUL bytes are text, and no line feed
}

TEST_F(ReadEnvFile, ReadsLargeFilesWhole) {
  std::string content;
  for (int i = 0; i < 100'000; ++i) content += "KEY_" + std::to_string(i) + "=value\r\n";
  const std::string env = tree.file(".env", content);
  register_scan(state, tree.root(), {env});
  const auto doc = read_env_file(state, env);
  ASSERT_TRUE(doc) << describe(doc.error());
  // The final line ending opens one more, empty line: 100,000 keys give 100,001 lines, with the
  // last key at index 99,999.
  ASSERT_EQ(doc->lines.size(), 100'001u);
  EXPECT_EQ(doc->lines[99'999], (EnvLine{KvLine{"KEY_99999", "value", false, "KEY_99999=value"}}));
  EXPECT_EQ(doc->file.size, content.size());
}

}  // namespace
}  // namespace tessary
