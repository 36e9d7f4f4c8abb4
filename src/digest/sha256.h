#pragma once
// SHA-256 of bytes, for the path identifiers and the content hash of a file.

#include <string>
#include <string_view>

namespace tessary {

// 64 lowercase hex digits of the SHA-256 of `bytes`, taken as they are.
std::string sha256_hex(std::string_view bytes);

}  // namespace tessary
