/*
 * Checks how env text is cut into lines and how one line is sorted into blank, comment, assignment
 * or unknown. Tables pair an input with the EnvLine it must give, built by the small factories
 * below, and describe() turns results into text for failure messages. parse_env_lines is tested on
 * whole texts and classify_env_line on single lines. The classifier is then compared with a
 * regular expression on random lines, and the parser is run on very large input.
 */
#include "envfile/line_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "envfile/env_reader.h"

namespace tessary {
namespace {

EnvLine blank() { return BlankLine{}; }
EnvLine comment(std::string raw) { return CommentLine{std::move(raw)}; }
EnvLine unknown(std::string raw) { return UnknownLine{std::move(raw)}; }
// The key and value are the parsed parts; raw is the whole line as classified, with its white
// space and any export, so "A = 1" has value "1" but raw "A = 1".
EnvLine kv(std::string key, std::string value, bool has_export, std::string raw) {
  return KvLine{std::move(key), std::move(value), has_export, std::move(raw)};
}

// Needed only for failure messages. Each type has its own branch and nothing is returned after the
// last one, so an alternative added to EnvLine needs a branch here too.
std::string describe(const EnvLine& line) {
  return std::visit(
      [](const auto& l) -> std::string {
        using T = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<T, BlankLine>) return "blank";
        if constexpr (std::is_same_v<T, CommentLine>) return "comment[" + l.raw + "]";
        if constexpr (std::is_same_v<T, UnknownLine>) return "unknown[" + l.raw + "]";
        if constexpr (std::is_same_v<T, KvLine>) {
          return "kv[" + l.key + "|" + l.value + "|" + (l.has_export ? "export" : "-") + "|" +
                 l.raw.value_or("<none>") + "]";
        }
      },
      line);
}

std::string describe(const std::vector<EnvLine>& lines) {
  std::string out;
  for (const auto& l : lines) out += describe(l) + " ";
  return out;
}

struct FileCase {
  std::string text;
  std::vector<EnvLine> expected;
};

// A text with n line feeds gives n + 1 entries: "" gives one blank, "A=1\n\n" an assignment and
// two blanks. Every carriage return ending a piece is dropped, the last piece included, and raw no
// longer has it; one in the middle, as in "A=1\rB=2", stays in the value.
TEST(ParseEnvLines, CutsAtLineFeedsAndDropsTrailingCarriageReturns) {
  const FileCase cases[] = {
      {"", {blank()}},
      {"A=1", {kv("A", "1", false, "A=1")}},
      {"A=1\n", {kv("A", "1", false, "A=1"), blank()}},
      {"A=1\n\n", {kv("A", "1", false, "A=1"), blank(), blank()}},
      {"\n", {blank(), blank()}},
      {"A=1\r\nB=2\r\n", {kv("A", "1", false, "A=1"), kv("B", "2", false, "B=2"), blank()}},
      {"A=1\r\r\n", {kv("A", "1", false, "A=1"), blank()}},
      {"A=1\r", {kv("A", "1", false, "A=1")}},
      {"A=1\rB=2", {kv("A", "1\rB=2", false, "A=1\rB=2")}},
      {"# c\r\n;d\r", {comment("# c"), comment(";d")}},
      {"x\r\r\r", {unknown("x")}},
      {"\r\n\r", {blank(), blank()}},
      // A byte-order mark is text, not white space: the first line is no assignment.
      {"\xEF\xBB\xBFKEY=1\nB=2", {unknown("\xEF\xBB\xBFKEY=1"), kv("B", "2", false, "B=2")}},
      {"\xEF\xBB\xBF", {unknown("\xEF\xBB\xBF")}},
  };
  // The message, with its second parse, is evaluated only when the comparison fails; PrintToString
  // escapes control bytes, so a stray \r can be seen.
  for (const auto& c : cases) {
    EXPECT_EQ(parse_env_lines(c.text), c.expected)
        << "text: " << testing::PrintToString(c.text) << "\ngot: " << describe(parse_env_lines(c.text));
  }
}

struct LineCase {
  std::string line;
  EnvLine expected;
};

TEST(ClassifyEnvLine, FollowsTheAssignmentGrammar) {
  // The literal with U+00A0 before "A=1" is split in two because A is a hex digit: unsplit, the
  // escape would swallow it.
  const LineCase cases[] = {
      // blank: every Unicode White_Space character, nothing else
      {"   \t ", blank()},
      {"\x0B\x0C\r", blank()},
      {"\xC2\x85", blank()},                                   // U+0085
      {" \xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A ", blank()},  // U+00A0 U+1680 U+2000 U+200A
      {"\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80", blank()},
      {"\xE2\x80\x8B", unknown("\xE2\x80\x8B")},  // U+200B zero width space is not white space
      {"\xEF\xBB\xBF", unknown("\xEF\xBB\xBF")},  // U+FEFF
      // comments: first non-white-space character only
      {"   # note", comment("   # note")},
      {"; note", comment("; note")},
      {"\xC2\xA0#x", comment("\xC2\xA0#x")},
      {"#", comment("#")},
      {"A=1 # note", kv("A", "1 # note", false, "A=1 # note")},
      // values: everything after '=' and the white space right after it
      {"A=", kv("A", "", false, "A=")},
      {"A=   ", kv("A", "", false, "A=   ")},
      {"A = 1", kv("A", "1", false, "A = 1")},
      {"  A\t=\t 'x y'  ", kv("A", "'x y'  ", false, "  A\t=\t 'x y'  ")},
      {"A=\"q\"=b=c", kv("A", "\"q\"=b=c", false, "A=\"q\"=b=c")},
      {"A=${B} \\n", kv("A", "${B} \\n", false, "A=${B} \\n")},
      {"A=\xC2\x85x", kv("A", "x", false, "A=\xC2\x85x")},  // U+0085 after '=' is skipped
      {"A=x\xC2\x85", kv("A", "x\xC2\x85", false, "A=x\xC2\x85")},
      {"A=x\xE2\x80\xA8y\xE2\x80\xA9", kv("A", "x\xE2\x80\xA8y\xE2\x80\xA9", false, "A=x\xE2\x80\xA8y\xE2\x80\xA9")},
      {"A=1\r2", kv("A", "1\r2", false, "A=1\r2")},
      {"\xE3\x80\x80KEY\xE2\x80\x82=\xE2\x80\x82v", kv("KEY", "v", false, "\xE3\x80\x80KEY\xE2\x80\x82=\xE2\x80\x82v")},
      {"_a9=1", kv("_a9", "1", false, "_a9=1")},
      // export: taken whenever an assignment can still follow it
      {"  export  DB_URL =  'x y'  ", kv("DB_URL", "'x y'  ", true, "  export  DB_URL =  'x y'  ")},
      {"export A=1", kv("A", "1", true, "export A=1")},
      {"export\tA=1", kv("A", "1", true, "export\tA=1")},
      {"export\xC2\xA0" "A=1", kv("A", "1", true, "export\xC2\xA0" "A=1")},
      {"export export=1", kv("export", "1", true, "export export=1")},
      {"export=1", kv("export", "1", false, "export=1")},
      {"export =1", kv("export", "1", false, "export =1")},
      {"export  = 1", kv("export", "1", false, "export  = 1")},
      {"exportFOO=1", kv("exportFOO", "1", false, "exportFOO=1")},
      {"Export A=1", unknown("Export A=1")},
      {"EXPORT=1", kv("EXPORT", "1", false, "EXPORT=1")},
      {"export FOO", unknown("export FOO")},
      {"export", unknown("export")},
      {"export A B=1", unknown("export A B=1")},
      // not a key
      {"FOO", unknown("FOO")},
      {"FOO.BAR=1", unknown("FOO.BAR=1")},
      {"FOO-BAR=1", unknown("FOO-BAR=1")},
      {"1FOO=1", unknown("1FOO=1")},
      {"=1", unknown("=1")},
      {" =1", unknown(" =1")},
      {"A B=1", unknown("A B=1")},
      {"\xC3\x89T\xC3\x89=1", unknown("\xC3\x89T\xC3\x89=1")},  // non-ASCII letters
      {"\xEF\xBB\xBFKEY=1", unknown("\xEF\xBB\xBFKEY=1")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_env_line(c.line), c.expected)
        << "line: " << testing::PrintToString(c.line) << "\ngot: " << describe(classify_env_line(c.line));
  }
}

// Cut-off or invalid sequences must not count as white space: a blank entry carries no text, so
// these bytes would vanish from the result.
TEST(ClassifyEnvLine, SurvivesTruncatedAndInvalidUtf8) {
  for (const std::string line : {"\xC2", "\xE2\x80", "A=\xE2", "\xFF=1", "export\xE2\x80 A=1"}) {
    const EnvLine got = classify_env_line(line);
    EXPECT_FALSE(std::holds_alternative<BlankLine>(got)) << testing::PrintToString(line);
  }
  // An invalid byte in a value is kept as it is, neither replaced nor a reason to reject the line.
  EXPECT_EQ(classify_env_line("A=\xFF"), kv("A", "\xFF", false, "A=\xFF"));
}

// The hand-written matcher against a backtracking regex engine on random
// ASCII lines, where both agree on what white space is. "[\s\S]" stands for
// the grammar's ".", since a line never holds a line feed.
TEST(ClassifyEnvLine, AgreesWithABacktrackingEngineOnAsciiLines) {
  // Group 1 is export with the white space after it, group 2 the key, group 3 the value. On
  // "export =1" group 1 first takes "export ", finds no key before '=', and is given up, so export
  // becomes the key.
  const std::regex pattern(R"(^\s*(export\s+)?([A-Za-z_][A-Za-z0-9_]*)\s*=\s*([\s\S]*)$)");
  // Few characters, chosen so that keys, '=', comment marks and white space meet often. \r is
  // included because the classifier does not trim it: "A=1\r" has value "1\r" here, but "1"
  // through parse_env_lines.
  const std::string alphabet = "exportEX_A19=#;. \t\r\x0B\x0C\"'";
  // A fixed seed repeats the same lines on each run, so a mismatch can be reproduced.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 16);
  const std::vector<std::string> seeds = {"export", "export ", " export\t", "export="};
  for (int round = 0; round < 20000; ++round) {
    // Random letters would rarely spell export, so every third round starts with a seed. Rounds 0,
    // 3, 6 and 9 pick seeds 0, 3, 2 and 1, so all four get used.
    std::string line = round % 3 == 0 ? seeds[static_cast<std::size_t>(round) % seeds.size()] : "";
    for (int n = length(rng); n > 0; --n) line.push_back(alphabet[pick(rng)]);

    const auto first = line.find_first_not_of(" \t\r\x0B\x0C");
    EnvLine expected;
    std::smatch m;
    // Must come first: on a blank line first is npos and line[first] below would be out of range.
    if (first == std::string::npos) {
      expected = blank();
    } else if (line[first] == '#' || line[first] == ';') {
      expected = comment(line);
    } else if (std::regex_match(line, m, pattern)) {
      // An optional group that took no part has matched == false, which is exactly "no export".
      expected = kv(m[2].str(), m[3].str(), m[1].matched, line);
    } else {
      expected = unknown(line);
    }
    // ASSERT stops at the first mismatch instead of reporting up to 20000 of them.
    ASSERT_EQ(classify_env_line(line), expected)
        << "line: " << testing::PrintToString(line) << "\ngot: " << describe(classify_env_line(line));
  }
}

// The spaces after export could belong to the prefix or stand before '=', so a matcher that
// retries each split would rescan them again and again.
TEST(ParseEnvLines, StaysLinearOnLongLinesAndManyLines) {
  // A quadratic matcher would take minutes here; a linear one, milliseconds.
  std::string long_line = "export" + std::string(2'000'000, ' ') + "=" + std::string(2'000'000, '\t');
  auto lines = parse_env_lines(long_line);
  ASSERT_EQ(lines.size(), 1u);
  // No key follows the spaces, so export itself is the key; the tabs after '=' are all skipped,
  // which leaves an empty value.
  EXPECT_EQ(lines[0], kv("export", "", false, long_line));

  const std::string many(1'000'000, '\n');
  EXPECT_EQ(parse_env_lines(many).size(), 1'000'001u);
}

}  // namespace
}  // namespace tessary
