// Runs the table of grammar cases (cases.json beside this file) through the
// core's reading of a file: each
// input is written to disk and read back as read_env_file reads it, so the
// byte-order mark and the UTF-8 check count, and the lines are compared in
// their wire form, which is what the page receives.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "envfile/env_reader.h"
#include "support/temp_tree.h"
#include "wire/json.h"

namespace tessary {
namespace {

Json load_table() {
  std::ifstream in(TESSARY_GRAMMAR_CASES, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot open " << TESSARY_GRAMMAR_CASES;
    return Json::object();
  }
  return Json::parse(in);
}

// A text field: a string, or a list of strings and {"repeat", "times"} pieces.
std::string expand(const Json& text) {
  if (text.is_string()) return text.get<std::string>();
  std::string out;
  for (const auto& piece : text) {
    if (piece.is_string()) {
      out += piece.get<std::string>();
    } else {
      for (int n = piece.at("times").get<int>(); n > 0; --n) out += piece.at("repeat").get<std::string>();
    }
  }
  return out;
}

std::string from_hex(const std::string& hex) {
  std::string out;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16)));
  }
  return out;
}

// The expected lines with every piece list expanded into its string.
Json expand_lines(const Json& lines) {
  Json out = Json::array();
  for (const auto& line : lines) {
    Json expanded = line;
    for (auto& field : expanded) {
      if (field.is_array()) field = expand(field);
    }
    out.push_back(std::move(expanded));
  }
  return out;
}

std::string shown(const Json& value) {
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return text.size() > 400 ? text.substr(0, 400) + "..." : text;
}

TEST(GrammarTable, TheCoreReadsEachFileAsTheTableSays) {
  const Json table = load_table();
  ASSERT_TRUE(table.contains("cases"));
  ASSERT_FALSE(table["cases"].empty());
  test_support::TempTree tree;
  int index = 0;
  for (const auto& c : table["cases"]) {
    const std::string name = c.value("name", "");
    SCOPED_TRACE("case \"" + name + "\"");
    // Both sides' answer, or the core's own where the two are meant to differ.
    ASSERT_NE(c.contains("lines"), c.contains("core")) << "a case needs \"lines\" or \"core\", not both";
    const Json& expected = c.contains("lines") ? c["lines"] : c["core"];
    const std::string bytes = c.contains("bytes") ? from_hex(c["bytes"].get<std::string>()) : expand(c.at("text"));

    const std::string path = tree.file("case" + std::to_string(index++) + ".env", bytes);
    const auto document = read_guarded_env_file(path, path);
    if (expected.is_object()) {
      if (document) {
        ADD_FAILURE() << "read, expected the error " << shown(expected["error"]);
      } else {
        EXPECT_EQ(Json(document.error()), expected["error"]) << shown(Json(document.error()));
      }
      continue;
    }
    if (!document) {
      ADD_FAILURE() << "failed: " << shown(Json(document.error()));
      continue;
    }
    const Json got(document->lines);
    const Json want = expand_lines(expected);
    EXPECT_EQ(got.size(), want.size()) << "line count";
    for (std::size_t line = 0; line < std::min(got.size(), want.size()); ++line) {
      // Compared whole but shown cut short: a line may be a megabyte long.
      EXPECT_TRUE(got[line] == want[line]) << "line " << line + 1 << ": got " << shown(got[line]) << "\n  want "
                                           << shown(want[line]);
    }
  }
}

}  // namespace
}  // namespace tessary
