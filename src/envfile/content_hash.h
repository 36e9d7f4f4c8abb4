#pragma once
// What the page and a save compare to tell whether a file changed since it
// was read.

#include <string>
#include <string_view>

namespace tessary {

// "sha256:" + 64 lower-case hex digits of the SHA-256 of `bytes`.
std::string content_hash(std::string_view bytes);

// "\r\n" when most line ends in `text` are CRLF (strictly more than half of
// its line feeds follow a carriage return), otherwise "\n".
std::string line_ending_of(std::string_view text);

}  // namespace tessary
