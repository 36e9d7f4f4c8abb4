#pragma once
// Parses JSON text from outside the process without trusting its shape:
// nesting is capped before any tree is built (the parse itself does not
// recurse, and a tree of bounded depth is safe to walk and free), strings
// must be valid UTF-8, numbers must be finite, and every repeated object key
// is reported instead of silently replacing the earlier one.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "wire/json.h"

namespace tessary {

// Incoming values need lookup by key, not key order: a sorted map keeps
// lookups and inserts logarithmic however many keys a sender packs in.
using InputJson = nlohmann::json;

struct ParsedJson {
  // Where an object repeats a key, the first occurrence is kept here...
  InputJson value;
  // ...and the location of each repeated member is listed here, once per
  // key and object, e.g. "/options/createBackup".
  std::vector<InputJson::json_pointer> repeated_keys;
};

// Deepest nesting of arrays and objects accepted by default; a top-level
// object is level 1.
inline constexpr std::size_t kMaxJsonDepth = 64;

// The parsed value, or a short English reason: "not valid JSON at byte N",
// "nested deeper than N levels", "number out of range at byte N".
std::expected<ParsedJson, std::string> parse_bounded_json(std::string_view text,
                                                          std::size_t max_depth = kMaxJsonDepth);

}  // namespace tessary
