#pragma once
#include <string>
#include <string_view>

namespace tessary {

// Identifier of a path: 64 lowercase hex digits of the SHA-256 of the path's
// lossy UTF-8 text. Depends on the text only: stable across runs, and two
// spellings of one file get two identifiers.
std::string hash_path(std::string_view path_bytes);

// 64 lowercase hex digits of the SHA-256 of `bytes`, taken as they are.
std::string sha256_hex(std::string_view bytes);

}  // namespace tessary
