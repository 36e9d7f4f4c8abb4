/*
 * Runs a table of byte strings through lossy_utf8 and is_valid_utf8, so both functions are held to
 * the same idea of well-formed UTF-8.
 */
#include "wire/path_text.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

struct LossyCase {
  std::string_view input;
  std::string_view expected;
};

TEST(LossyUtf8, ReplacesEachMaximalInvalidSubpart) {
  // Literals such as "\x82" "A" are split because A is a hex digit and would otherwise extend the
  // escape.
  const LossyCase cases[] = {
      {"", ""},
      {".env", ".env"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {".env.\xFF", ".env.\xEF\xBF\xBD"},
      {"a\xC3", "a\xEF\xBF\xBD"},                      // truncated two-byte sequence
      {"\xE2\x82", "\xEF\xBF\xBD"},                    // truncated three-byte: one U+FFFD
      {"\xE2\x82" "A", "\xEF\xBF\xBD" "A"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},       // overlong lead: two replacements
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},        // valid four-byte
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lossy_utf8(c.input), c.expected) << "input bytes: " << c.input.size();
    // Validity has no column of its own: a row counts as valid exactly when its expected text
    // equals its input.
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.input.size();
  }
}

}  // namespace
}  // namespace tessary
