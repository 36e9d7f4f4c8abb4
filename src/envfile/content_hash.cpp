/*
 * Fingerprints a file's bytes and finds its prevailing line ending.
 */
#include "envfile/content_hash.h"

#include "digest/sha256.h"

namespace tessary {

std::string content_hash(std::string_view bytes) { return "sha256:" + sha256_hex(bytes); }

std::string line_ending_of(std::string_view text) {
  std::size_t feeds = 0;
  std::size_t crlf = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    ++feeds;
    if (at > 0 && text[at - 1] == '\r') ++crlf;
  }
  // With 2 CRLF among 4 feeds, 4 > 4 fails: a tie gives "\n", as does text without feeds.
  return crlf * 2 > feeds ? "\r\n" : "\n";
}

}  // namespace tessary
