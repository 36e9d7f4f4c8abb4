/*
 * Checks how text from the bridge becomes decoded command arguments, and the exact wording of the
 * errors on the way. A message is first read into its cmd and its fields, then string_arg,
 * write_options_arg or content_hash_arg takes one field out by key and reports a wrong value in
 * terms of that key and command. The wording of values comes from unexpected_text and float_text,
 * tested first on their own. Repeated keys are treated by place: at the top level of a message
 * they are refused, while inside an argument they get through the reader and are left to the
 * decoder of that argument.
 */
#include <gtest/gtest.h>

#include "wire/bounded_parse.h"
#include "wire/bridge_message.h"
#include "wire/command_args.h"
#include "wire/value_text.h"
#include "wire/write_options_decode.h"

namespace tessary {
namespace {

TEST(ValueText, NamesEachKindOfValue) {
  const struct {
    std::string_view json;
    std::string_view text;
  } cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"5", "integer `5`"},
      {"-5", "integer `-5`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      {"18446744073709551616", "floating point `1.8446744073709552e19`"},
      {"1.5", "floating point `1.5`"},
      {"1.0", "floating point `1.0`"},
      {"1e2", "floating point `100.0`"},
      {"-0.0", "floating point `-0.0`"},
      {"\"abc\"", "string \"abc\""},
      {"\"\"", "string \"\""},
      {R"("a\"b\\c\td\ne\r\u0000\u001b")", R"(string "a\"b\\c\td\ne\r\0\u{1b}")"},
      {R"("caf\u00e9 \u00a0x")", "string \"caf\xC3\xA9 \\u{a0}x\""},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unexpected_text(InputJson::parse(c.json)), c.text) << c.json;
  }
}

TEST(ValueText, FloatsUseShortestDigitsWithAPointOrExponent) {
  // The rows on either side of a switch in notation fix where it happens: 1e15 is written out in
  // full and 1e16 is not, 0.00001 is written out and 1e-6 is not. A whole number written out keeps
  // ".0", so it can't be taken for an integer. The last two values are the smallest and largest
  // positive doubles.
  const struct {
    double value;
    std::string_view text;
  } cases[] = {
      {1.0, "1.0"},           {0.1, "0.1"},         {123.456, "123.456"},
      {1e15, "1000000000000000.0"},                 {1e16, "1e16"},
      {1.5e16, "1.5e16"},     {1e20, "1e20"},       {0.001, "0.001"},
      {0.0001, "0.0001"},     {0.00001, "0.00001"}, {1e-6, "1e-6"},    {1.5e-7, "1.5e-7"},
      {-2.5, "-2.5"},         {5e-324, "5e-324"},   {1.7976931348623157e308, "1.7976931348623157e308"},
  };
  for (const auto& c : cases) EXPECT_EQ(float_text(c.value), c.text) << c.text;
}

TEST(BoundedParse, CapsNestingBeforeBuildingTheTree) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The cap is inclusive: kMaxJsonDepth levels parse and one more is refused. The brackets are
  // balanced, so the depth alone can cause the refusal.
  EXPECT_TRUE(parse_bounded_json(nested(kMaxJsonDepth)).has_value());
  const auto too_deep = parse_bounded_json(nested(kMaxJsonDepth + 1));
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_EQ(too_deep.error(), "nested deeper than 64 levels");
  // Far deeper than any stack could hold if the parse recursed, and unclosed.
  EXPECT_FALSE(parse_bounded_json(std::string(1'000'000, '[')).has_value());
  EXPECT_FALSE(parse_bounded_json("{\"a\":" + std::string(200'000, '{')).has_value());
}

TEST(BoundedParse, RefusesWhatIsNotJson) {
  // Besides broken syntax, the rows cover text after a complete value, bytes that are not UTF-8 (a
  // stray 0xFF, and 0xC3 without its second byte), a surrogate without its pair, numbers too large
  // for a double, and a raw control character within a string.
  const std::string_view bad[] = {"", "{", "{}x", "{'a':1}", "[1,]", "nul", "\"\xFF\"", "\"\xC3\"",
                                  "\"\\ud800\"", "1e999", "-1e999", "{\"a\":1}{}", "\"a\x01\""};
  for (const auto text : bad) EXPECT_FALSE(parse_bounded_json(text).has_value()) << text;
}

TEST(BoundedParse, KeepsTheFirstOfRepeatedKeysAndReportsWhere) {
  const auto parsed = parse_bounded_json(
      R"({"a":1,"a":{"x":[1]},"o":{"k":[1,{"z":1,"z":2}],"k":true},"l":[{"q":1,"q":1,"q":1}]})");
  ASSERT_TRUE(parsed.has_value());
  // The first value of "a" is 1, so the object given later under the same key is dropped.
  EXPECT_EQ(parsed->value["a"], 1);
  EXPECT_EQ(parsed->value["o"]["k"][1]["z"], 1);
  std::vector<std::string> where;
  for (const auto& p : parsed->repeated_keys) where.push_back(p.to_string());
  // Repeats are listed in the order they are met. The repeated z lies within the first value of k,
  // so it comes before the repeat of k itself. The key q occurs three times and is still listed
  // once.
  EXPECT_EQ(where, (std::vector<std::string>{"/a", "/o/k/1/z", "/o/k", "/l/0/q"}));
}

TEST(BridgeMessage, NeedsAnObjectWithAStringCmd) {
  const std::string_view bad[] = {"[]", "\"read_env_file\"", "null", "{}", R"({"cmd":5})",
                                  R"({"cmd":null})", R"({"Cmd":"cancel_scan"})"};
  // One text covers each way to miss the required shape, whether the value is no object, cmd is
  // absent or cmd is no string. "Cmd" counts as absent because keys are compared with their case.
  for (const auto text : bad) {
    const auto message = read_bridge_message(text);
    ASSERT_FALSE(message.has_value()) << text;
    EXPECT_EQ(message.error(), R"(invalid message: expected a JSON object with a string "cmd")") << text;
  }
  // Byte positions count from 1, so the end of this one-byte text is byte 2.
  EXPECT_EQ(read_bridge_message("{").error(), "invalid message: not valid JSON at byte 2");
  EXPECT_EQ(read_bridge_message(R"({"cmd":"cancel_scan","x":1,"x":2})").error(),
            "invalid message: key `x` appears more than once");

  // The key repeated inside "o" does not refuse the message, unlike the repeated "x" at the top
  // level just above.
  const auto ok = read_bridge_message(R"({"cmd":"read_env_file","path":"/p","o":{"a":1,"a":2}})");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->cmd, "read_env_file");
  EXPECT_EQ(ok->fields["path"], "/p");
}

// Returns the error text, or "ok " and the decoded value, so a table can hold both outcomes as
// plain strings. Only create_backup is shown for options, as "1" or "0", because std::to_string
// takes the bool as an int.
std::string args_error(std::string_view text, bool options) {
  const auto message = read_bridge_message(text);
  EXPECT_TRUE(message.has_value()) << text;
  // The check above only records a failure and goes on, so this return keeps the code below from
  // using a message that isn't there.
  if (!message) return "";
  if (options) {
    auto decoded = write_options_arg(*message, "options");
    return decoded ? "ok " + std::to_string(decoded->create_backup) : decoded.error();
  }
  auto decoded = string_arg(*message, "path");
  return decoded ? "ok " + *decoded : decoded.error();
}

TEST(CommandArgs, StringArgumentTexts) {
  // A missing key and a null value are different errors: the first names the missing key, the
  // second reports a wrong type. An empty string is a valid argument, and "Path" does not stand in
  // for "path".
  const struct {
    std::string_view message;
    std::string_view result;
  } cases[] = {
      {R"({"cmd":"read_env_file","path":"/a"})", "ok /a"},
      {R"({"cmd":"read_env_file","path":""})", "ok "},
      {R"({"cmd":"read_env_file"})",
       "invalid args `path` for command `read_env_file`: command read_env_file missing required key path"},
      {R"({"cmd":"read_env_file","Path":"/a"})",
       "invalid args `path` for command `read_env_file`: command read_env_file missing required key path"},
      {R"({"cmd":"read_env_file","path":null})",
       "invalid args `path` for command `read_env_file`: invalid type: null, expected a string"},
      {R"({"cmd":"read_env_file","path":5})",
       "invalid args `path` for command `read_env_file`: invalid type: integer `5`, expected a string"},
      {R"({"cmd":"read_env_file","path":["/a"]})",
       "invalid args `path` for command `read_env_file`: invalid type: sequence, expected a string"},
      {R"({"cmd":"read_env_file","path":{"p":1}})",
       "invalid args `path` for command `read_env_file`: invalid type: map, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(args_error(c.message, false), c.result) << c.message;
}

TEST(CommandArgs, WriteOptionsTexts) {
  const std::string prefix = "invalid args `options` for command `write_env_file`: ";
  // Options may come as an object or as an array with the one value in place. In the array form
  // the element's type is judged before the length: [1.5,true] reports the floating point, and
  // [true,1,2], whose first element fits, reports length 3. In an object, unknown keys are ignored
  // even when repeated, but a repeated createBackup is an error.
  const struct {
    std::string_view options;
    std::string result;
  } cases[] = {
      {R"({"createBackup":true})", "ok 1"},
      {R"({"createBackup":false,"other":1,"other":2})", "ok 0"},
      {R"([true])", "ok 1"},
      {R"([false])", "ok 0"},
      {R"({})", prefix + "missing field `createBackup`"},
      {R"({"createbackup":true})", prefix + "missing field `createBackup`"},
      {R"({"createBackup":"yes"})", prefix + "invalid type: string \"yes\", expected a boolean"},
      {R"({"createBackup":null})", prefix + "invalid type: null, expected a boolean"},
      {R"({"createBackup":1})", prefix + "invalid type: integer `1`, expected a boolean"},
      {R"({"createBackup":true,"createBackup":true})", prefix + "duplicate field `createBackup`"},
      {R"({"createBackup":true,"createBackup":"x"})", prefix + "duplicate field `createBackup`"},
      // The first occurrence is judged before the repeat is noticed.
      {R"({"createBackup":"x","createBackup":true})", prefix + "invalid type: string \"x\", expected a boolean"},
      {R"([])", prefix + "invalid length 0, expected struct WriteOptions with 1 element"},
      {R"([true,false])", prefix + "invalid length 2, expected fewer elements in array"},
      {R"([true,1,2])", prefix + "invalid length 3, expected fewer elements in array"},
      {R"([1.5,true])", prefix + "invalid type: floating point `1.5`, expected a boolean"},
      {R"([[]])", prefix + "invalid type: sequence, expected a boolean"},
      {R"(null)", prefix + "invalid type: null, expected struct WriteOptions"},
      {R"(true)", prefix + "invalid type: boolean `true`, expected struct WriteOptions"},
      {R"(-3)", prefix + "invalid type: integer `-3`, expected struct WriteOptions"},
      {R"(2.0)", prefix + "invalid type: floating point `2.0`, expected struct WriteOptions"},
      {R"("yes")", prefix + "invalid type: string \"yes\", expected struct WriteOptions"},
  };
  for (const auto& c : cases) {
    // The options are pasted in as text, not built as a JSON value, so that repeated keys reach
    // the reader as written.
    const std::string message = R"({"cmd":"write_env_file","options":)" + std::string(c.options) + "}";
    EXPECT_EQ(args_error(message, true), c.result) << c.options;
  }
  EXPECT_EQ(args_error(R"({"cmd":"write_env_file"})", true),
            prefix + "command write_env_file missing required key options");
}

// The history's options beside the old backup: each optional, createBackup
// too once keepHistory is named.
TEST(CommandArgs, WriteOptionsOfTheHistory) {
  const std::string prefix = "invalid args `options` for command `write_env_file`: ";
  // A row without versionsKept shows the default of 50, and the accepted range is 1 to 1000 with
  // both ends included. Naming versionsKept alone does not make createBackup optional. The number
  // is decoded even when keepHistory is false, as the row with 7 shows.
  const struct {
    std::string_view options;
    std::string result;
  } cases[] = {
      {R"({"createBackup":true})", "backup 1 history 0 kept 50 replace 0"},
      {R"({"keepHistory":true})", "backup 0 history 1 kept 50 replace 0"},
      {R"({"keepHistory":false,"versionsKept":7,"replaceReadOnly":true})", "backup 0 history 0 kept 7 replace 1"},
      {R"({"createBackup":false,"keepHistory":true,"versionsKept":1000})", "backup 0 history 1 kept 1000 replace 0"},
      {R"({"versionsKept":3})", prefix + "missing field `createBackup`"},
      {R"({"keepHistory":1})", prefix + "invalid type: integer `1`, expected a boolean"},
      {R"({"keepHistory":true,"versionsKept":0})", prefix + "invalid value: integer `0`, expected 1 to 1000 versions"},
      {R"({"keepHistory":true,"versionsKept":1001})",
       prefix + "invalid value: integer `1001`, expected 1 to 1000 versions"},
      {R"({"keepHistory":true,"versionsKept":2.5})", prefix + "invalid type: floating point `2.5`, expected an integer"},
      {R"({"keepHistory":true,"replaceReadOnly":"yes"})", prefix + "invalid type: string \"yes\", expected a boolean"},
  };
  for (const auto& c : cases) {
    const auto message = read_bridge_message(R"({"cmd":"write_env_file","options":)" + std::string(c.options) + "}");
    // Stops the test here if the message can't be read, since the next line uses its value.
    ASSERT_TRUE(message.has_value());
    const auto decoded = write_options_arg(*message, "options");
    const std::string result =
        decoded ? "backup " + std::to_string(decoded->create_backup) + " history " +
                      std::to_string(decoded->keep_history) + " kept " + std::to_string(decoded->versions_kept) +
                      " replace " + std::to_string(decoded->replace_read_only)
                : decoded.error();
    EXPECT_EQ(result, c.result) << c.options;
  }
}

// The name is put in without trimming or a change of case, so a trailing space gives two spaces
// before "not".
TEST(CommandArgs, NotFoundKeepsTheNameAsReceived) {
  EXPECT_EQ(command_not_found_text("Cancel_Scan"), "command Cancel_Scan not found");
  EXPECT_EQ(command_not_found_text("cancel_scan "), "command cancel_scan  not found");
  EXPECT_EQ(command_not_found_text(""), "command  not found");
}

TEST(CommandArgs, ContentHashIsOptionalAndStrict) {
  // A valid hash is the 7 characters of "sha256:" and 64 hex digits, 71 in all. Cutting it to 70
  // below leaves one digit too few.
  const std::string hash = "sha256:" + std::string(63, '0') + "f";
  // Prefix and digits must be lower case, so "SHA256:" and a run of "A" are both refused. Null is
  // a wrong type and does not count as leaving the argument out.
  const struct {
    std::string field;  // the expectedHash member, "" for none
    std::string result;
  } cases[] = {
      {"", "absent"},
      {R"("expectedHash":")" + hash + R"(")", "ok " + hash},
      {R"("expectedHash":")" + hash.substr(0, 70) + R"(")",
       "invalid args `expectedHash` for command `write_env_file`: invalid value: string \"" + hash.substr(0, 70) +
           "\", expected a sha256: content hash"},
      {R"("expectedHash":"SHA256:)" + std::string(64, '0') + R"(")",
       "invalid args `expectedHash` for command `write_env_file`: invalid value: string \"SHA256:" +
           std::string(64, '0') + "\", expected a sha256: content hash"},
      {R"("expectedHash":"sha256:)" + std::string(64, 'A') + R"(")",
       "invalid args `expectedHash` for command `write_env_file`: invalid value: string \"sha256:" +
           std::string(64, 'A') + "\", expected a sha256: content hash"},
      {R"("expectedHash":null)",
       "invalid args `expectedHash` for command `write_env_file`: invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    const std::string text = R"({"cmd":"write_env_file")" + (c.field.empty() ? "" : "," + c.field) + "}";
    const auto message = read_bridge_message(text);
    ASSERT_TRUE(message.has_value()) << text;
    const auto decoded = content_hash_arg(*message, "expectedHash");
    // There are two layers: decoded holds an error or an optional, and the optional is empty when
    // the message has no such key. Hence *decoded tests for presence and **decoded is the hash.
    const std::string result = !decoded ? decoded.error() : *decoded ? "ok " + **decoded : "absent";
    EXPECT_EQ(result, c.result) << text;
  }
}

}  // namespace
}  // namespace tessary
