#pragma once
#include <string>
#include <string_view>

namespace tessary {

// Bytes of a path or name decoded as UTF-8, every invalid sequence replaced by
// U+FFFD (maximal-subpart rule, as the usual lossy decoders do). Valid input
// comes back unchanged.
std::string lossy_utf8(std::string_view bytes);

// True when the bytes are valid UTF-8 (no surrogates, no overlongs).
bool is_valid_utf8(std::string_view bytes);

}  // namespace tessary
