#pragma once
// The env file line grammar. parse_env_lines (env_reader.h) cuts text into
// lines; classify_env_line decides what one line is.

#include <cstddef>
#include <string_view>

#include "wire/records.h"

namespace tessary {

// Byte length of the Unicode White_Space character that starts at `at`
// (U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000), or 0 when none starts there. U+FEFF is
// not white space. Works on any bytes: invalid UTF-8 is simply not white space.
std::size_t white_space_length(std::string_view text, std::size_t at);

// Classifies one line (no line feed in it, trailing CRs already removed):
// "blank" when white space only; "comment" when the first non-white-space
// character is '#' or ';'; "kv" when the whole line matches
//   ^\s*(export\s+)?([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.*)$
// with leftmost-first, greedy preference; else "unknown". Non-blank lines
// keep `line` untouched as their raw text. Linear in the line's length.
EnvLine classify_env_line(std::string_view line);

}  // namespace tessary
