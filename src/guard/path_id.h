#pragma once
#include <string>
#include <string_view>

namespace tessary {

// Identifier of a path: 64 lowercase hex digits of the SHA-256 of the path's
// bytes, which for a path that is valid UTF-8 are its text. Not of the text
// the records show for other paths: two names that differ only in bytes that
// are not UTF-8 show the same text, and must still be told apart. Stable
// across runs, and two spellings of one file get two identifiers.
std::string hash_path(std::string_view path_bytes);

}  // namespace tessary
