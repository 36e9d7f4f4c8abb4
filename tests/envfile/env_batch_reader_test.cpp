#include "envfile/env_batch_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <type_traits>
#include <variant>

#include <gtest/gtest.h>

#include "env_fixture.h"
#include "envfile/env_reader.h"

namespace tessary {
namespace {

using namespace testing_support;

std::string describe(const EnvReadEntry& entry) {
  return entry.path + ": " + (entry.outcome ? "read" : testing_support::describe(entry.outcome.error()));
}

// The text of read_env_file's lines joined by line feeds, as the page joins
// them: a blank line empty, every other line its raw text.
std::string lines_text(const EnvDocument& document) {
  std::string text;
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    if (i > 0) text += '\n';
    std::visit(
        [&text](const auto& line) {
          using T = std::decay_t<decltype(line)>;
          if constexpr (std::is_same_v<T, KvLine>) {
            text += line.raw.value_or("");
          } else if constexpr (!std::is_same_v<T, BlankLine>) {
            text += line.raw;
          }
        },
        document.lines[i]);
  }
  return text;
}

// What the batch read answers for a file, made from read_env_file's document.
EnvFileText expected_read(const EnvDocument& document) {
  return EnvFileText{document.file, lines_text(document), document.content_hash};
}

class ReadEnvFiles : public ::testing::Test {
 protected:
  TempTree tree;
  AppState state;
};

// Every path gets its own answer, in the order sent: a refusal or a failed
// read touches that entry alone.
TEST_F(ReadEnvFiles, AnswersEachPathInOrderWithItsTextOrItsError) {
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

  // The file record and hash are read_env_file's, the text that of its lines.
  for (const std::size_t i : {0u, 3u, 6u}) {
    ASSERT_TRUE(entries[i].outcome) << describe(entries[i]);
    EXPECT_EQ(*entries[i].outcome, expected_read(*read_env_file(state, paths[i]))) << paths[i];
  }
  EXPECT_EQ(entries[0].outcome->text, "E=5");
  EXPECT_EQ(entries[3].outcome->text, "A=1\nexport B='x y'\n");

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

// What an entry says, for the budget's tables: "read", "later" or "alone"
// for a file the guard admitted, else the error's kind.
std::string verdict(const EnvReadEntry& entry) {
  if (entry.outcome) return "read";
  switch (entry.not_read) {
    case NotRead::later: return "later";
    case NotRead::alone: return "alone";
    case NotRead::no: break;
  }
  return std::string(kind_name(entry.outcome.error().kind));
}

std::vector<std::string> verdicts(const std::vector<EnvReadEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) out.push_back(verdict(entry));
  return out;
}

// The budget counts the answer as it is written, where a control byte takes
// six bytes: a file of them whose bytes fit but whose entry does not is left
// out, as "later" when an answer of its own would hold it and as "alone"
// when none would. The answer is never longer than the budget, even when
// errors after the last file read fill it (that file then waits too), and a
// file left for later is read when asked for alone with the same budget.
TEST_F(ReadEnvFiles, TheBudgetCountsTheAnswerAsWrittenAndNeverPassesIt) {
  const std::string a = tree.file("a/.env", "A=1\n");
  const std::string c = tree.file("c/.env", "C=" + std::string(300, '\x01') + "\n");
  const std::string b = tree.file("b/.env", "B=2\n");
  const std::string unscanned = tree.file("d/.env", "D=1\n");
  register_scan(state, tree.root(), {a, c, b});

  const auto all = read_env_files(state, {a, c, b, unscanned});
  ASSERT_EQ(verdicts(all), (std::vector<std::string>{"read", "read", "read", "PathNotAllowed"}));
  const std::uint64_t ra = env_read_entry_json_size(all[0]);
  const std::uint64_t rc = env_read_entry_json_size(all[1]);
  const std::uint64_t rb = env_read_entry_json_size(all[2]);
  const std::uint64_t refused = env_read_entry_json_size(all[3]);
  ASSERT_GT(rc, 6 * 300u);  // the control bytes, escaped
  const std::uint64_t three = 2 + ra + 1 + rc + 1 + rb;

  const struct {
    const char* what;
    std::vector<std::string> paths;
    std::uint64_t budget;
    std::vector<std::string> expected;
  } cases[] = {
      {"all fit, to the byte", {a, c, b}, three, {"read", "read", "read"}},
      {"one byte short: the last waits", {a, c, b}, three - 1, {"read", "read", "later"}},
      {"c fits alone but not after a; b waits behind it", {a, c, b}, 2 + rc, {"read", "later", "later"}},
      // The three files hold 311 bytes: counted as read, all would fit.
      {"c's entry alone does not fit", {a, c, b}, 2 + rc - 1, {"read", "alone", "read"}},
      {"c's entry alone does not fit, c first", {c, a, b}, 2 + rc - 1, {"alone", "read", "read"}},
      {"a refusal after c leaves no room for c",
       {a, c, unscanned},
       three - rb + refused - 1,
       {"read", "later", "PathNotAllowed"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    const auto entries = read_env_files(state, row.paths, row.budget);
    EXPECT_EQ(verdicts(entries), row.expected);
    EXPECT_LE(env_read_entries_json(entries).size(), row.budget);
    for (const auto& entry : entries) {
      if (entry.not_read != NotRead::no) {
        EXPECT_EQ(entry.outcome.error().kind, AppError::Kind::IoError);
      }
      if (entry.not_read == NotRead::later) {
        EXPECT_EQ(verdicts(read_env_files(state, {entry.path}, row.budget)), std::vector<std::string>{"read"});
      }
    }
  }
}

// The text is that of read_env_file's lines: carriage returns at a line's
// end dropped, a line of white space only (the core's white space: U+0085
// is, U+FEFF is not) made empty, everything else byte for byte.
TEST_F(ReadEnvFiles, AnswersTheTextOfTheLinesReadEnvFileGives) {
  const struct {
    std::string file;
    std::string text;
  } cases[] = {
      {"", ""},
      {"A=1", "A=1"},
      {"\n\n", "\n\n"},
      {"A=1\r\n  \t\r\nB=2\r\n", "A=1\n\nB=2\n"},
      {"A=1\r\r\n\r", "A=1\n"},
      {"A=\"x\r\n   \r\ny\"\n", "A=\"x\n\ny\"\n"},
      {"x\ry\n \r \n", "x\ry\n\n"},
      {"\xC2\x85\n\xE3\x80\x80\xC2\xA0\nC=\xE3\x80\x80\n", "\n\nC=\xE3\x80\x80\n"},
      {"\xEF\xBB\xBF  \n\xEF\xBB\xBF\n", "\xEF\xBB\xBF  \n\xEF\xBB\xBF\n"},
      {"# c \r\n  D = 4  \n", "# c \n  D = 4  \n"},
  };
  for (const auto& c : cases) {
    TempTree files;
    AppState own;
    const std::string path = files.file(".env", c.file);
    register_scan(own, files.root(), {path});
    const auto entries = read_env_files(own, {path});
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries[0].outcome) << describe(entries[0]);
    EXPECT_EQ(entries[0].outcome->text, c.text) << testing::PrintToString(c.file);
    EXPECT_EQ(*entries[0].outcome, expected_read(*read_env_file(own, path))) << testing::PrintToString(c.file);
  }
}

// A file the guard admits but the read refuses fails as read_env_file fails.
TEST_F(ReadEnvFiles, RefusesWhatReadEnvFileRefusesWithItsError) {
  const std::string folder = tree.dir("a/.env");
  const std::string fifo = tree.root() + "/b.env";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = tree.file("c/.env", "");
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMaxEnvFileSize + 1)), 0);
  const std::string binary = tree.file("d/.env", std::string("A=1\nB=\xC3\n"));
  register_scan(state, tree.root(), {folder, fifo, huge, binary});

  const std::vector<std::string> paths = {folder, fifo, huge, binary};
  const auto entries = read_env_files(state, paths);
  ASSERT_EQ(entries.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto single = read_env_file(state, paths[i]);
    ASSERT_FALSE(single) << paths[i];
    EXPECT_EQ(entries[i].outcome, std::unexpected(single.error())) << describe(entries[i]);
  }
  EXPECT_EQ(entries[0].outcome, std::unexpected(AppError::io("not a regular file", AppError::Reason::NotRegularFile)));
  EXPECT_EQ(entries[2].outcome, std::unexpected(AppError::io("file is too large (67108865 bytes; the limit is 64 MiB)",
                                                             AppError::Reason::TooLarge)));
}

TEST(EnvReadEntryJson, WritesThePathThenTheFileTextAndHashOrTheError) {
  const EnvFileText read{{"id", "/p/.env", ".env", "/p", 9, 7}, "A=1\n\"\u00e9\"\t", "sha256:00"};
  const std::vector<EnvReadEntry> entries = {
      {"/p/.env", read},
      {"/q/.env", std::unexpected(AppError::path_not_allowed())},
      {"/r/\xFF.env", std::unexpected(AppError::io("gone"))},
      {"/s/.env", std::unexpected(AppError::io("full")), NotRead::later},
      {"/t/.env", std::unexpected(AppError::io("big")), NotRead::alone},
  };
  EXPECT_EQ(json_text(Json(entries)),
            R"([{"path":"/p/.env","file":{"id":"id","absolutePath":"/p/.env","fileName":".env",)"
            R"("folderPath":"/p","size":9,"modifiedAt":7},"text":"A=1\n\"é\"\t","contentHash":"sha256:00"},)"
            R"({"path":"/q/.env","error":{"type":"PathNotAllowed"}},)"
            "{\"path\":\"/r/\xEF\xBF\xBD.env\",\"error\":{\"type\":\"IoError\",\"message\":\"gone\",\"reason\":\"other\"}},"
            R"({"path":"/s/.env","error":{"type":"IoError","message":"full","reason":"other"},"notRead":"later"},)"
            R"({"path":"/t/.env","error":{"type":"IoError","message":"big","reason":"other"},"notRead":"alone"}])");
}

// The direct writer gives the tree's text byte for byte: every escape,
// bytes that are not UTF-8, errors, an empty list; its consuming form too,
// and the size it counts for an entry is the size it writes.
TEST(EnvReadEntryJson, TheDirectWriterWritesWhatTheTreeWrites) {
  std::string every_byte;
  for (int c = 0; c < 0x80; ++c) every_byte += static_cast<char>(c);
  const EnvFileRef file{"id", "/p/\xC3\xA9/.env", ".env", "/p/\xC3\xA9", 18446744073709551615u, -1};
  const std::vector<EnvReadEntry> entries = {
      {"/p/.env", EnvFileText{file, every_byte + "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\n\"q\"\\", "sha256:ab"}},
      {"/p/.env", EnvFileText{file, "", ""}},
      {"/q/\xFF\xC3(.env", EnvFileText{file, "A=\xE2\x82\n\xC0\xAF", "h"}},
      {"/r/.env", std::unexpected(AppError::path_not_allowed())},
      {"/s/.env", std::unexpected(AppError::io("it said \"no\"\n"))},
      {"/t/\x01.env", std::unexpected(AppError::io("full")), NotRead::later},
  };
  EXPECT_EQ(env_read_entries_json(entries), json_text(Json(entries)));
  EXPECT_EQ(env_read_entries_json(std::vector<EnvReadEntry>(entries)), json_text(Json(entries)));
  for (const auto& entry : entries) {
    EXPECT_EQ(env_read_entry_json_size(entry), json_text(Json(entry)).size()) << entry.path;
  }
  EXPECT_EQ(env_read_entries_json({}), "[]");
  EXPECT_EQ(env_read_entries_json({entries[3]}), json_text(Json(std::vector<EnvReadEntry>{entries[3]})));
}

// A byte of 0x80 or above anywhere, in a whole word or in the tail, is seen.
TEST(EnvReadEntryJson, IsAsciiSeesAHighByteAtEveryPlace) {
  for (std::size_t size = 0; size <= 19; ++size) {
    const std::string plain(size, 'a');
    EXPECT_TRUE(is_ascii(plain)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string high = plain;
      high[at] = static_cast<char>(0x80);
      EXPECT_FALSE(is_ascii(high)) << size << " " << at;
    }
  }
}

}  // namespace
}  // namespace tessary
