// Fuzzes parse_env_lines against an independent model of its contract:
// one record per line-feed-separated stretch, the line text is the stretch
// without its trailing carriage returns, and each line's kind and fields
// follow from that text alone.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "envfile/env_reader.h"
#include "wire/path_text.h"

namespace {

using tessary::EnvLine;

void check(bool ok, const char* what) {
  if (!ok) {
    __builtin_printf("invariant broken: %s\n", what);
    std::abort();
  }
}

// Unicode White_Space, by code point; returns the byte length of a white
// space character at `i`, or 0.
std::size_t space_at(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const unsigned c = b(i);
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return 1;
  if (c == 0xC2 && (b(i + 1) == 0x85 || b(i + 1) == 0xA0)) return 2;
  if (c == 0xE1 && b(i + 1) == 0x9A && b(i + 2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && b(i + 1) == 0x80) {  // U+2000..U+200A, U+2028, U+2029, U+202F
    const unsigned t = b(i + 2);
    if ((t >= 0x80 && t <= 0x8A) || t == 0xA8 || t == 0xA9 || t == 0xAF) return 3;
  }
  if (c == 0xE2 && b(i + 1) == 0x81 && b(i + 2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && b(i + 1) == 0x80 && b(i + 2) == 0x80) return 3;  // U+3000
  return 0;
}

std::string_view trim_start(std::string_view s) {
  for (std::size_t n; !s.empty() && (n = space_at(s, 0)) > 0;) s.remove_prefix(n);
  return s;
}

// Length of the white space character ending at `end`, or 0.
std::size_t space_before(std::string_view s, std::size_t end) {
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    if (space_at(s, end - len) == len) return len;
  }
  return 0;
}

std::string_view trim_end(std::string_view s) {
  for (std::size_t n; !s.empty() && (n = space_before(s, s.size())) > 0;) s.remove_suffix(n);
  return s;
}

bool key_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool key_char(char c) { return key_start(c) || (c >= '0' && c <= '9'); }

struct Kv {
  std::string key, value;
  bool has_export;
};

// The kv pattern ^\s*(export\s+)?([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.*)$ with
// leftmost-first, greedy preference.
bool match_kv(std::string_view line, Kv& out) {
  const std::string_view rest = trim_start(line);
  const auto try_key = [&](std::string_view from, bool has_export) {
    // The longest key is the only candidate: a shorter one is followed by a
    // key character, never by white space or "=".
    if (from.empty() || !key_start(from[0])) return false;
    std::size_t n = 1;
    while (n < from.size() && key_char(from[n])) ++n;
    std::string_view after = trim_start(from.substr(n));
    if (after.empty() || after[0] != '=') return false;
    out = Kv{std::string(from.substr(0, n)), std::string(trim_start(after.substr(1))), has_export};
    return true;
  };
  if (rest.starts_with("export")) {
    const std::string_view after = rest.substr(6);
    if (space_at(after, 0) > 0 && try_key(trim_start(after), true)) return true;
  }
  return try_key(rest, false);
}

void check_line(std::string_view line, const EnvLine& record) {
  const std::string_view trimmed = trim_end(trim_start(line));
  if (trimmed.empty()) {
    check(std::holds_alternative<tessary::BlankLine>(record), "white space only is blank");
    return;
  }
  if (trimmed[0] == '#' || trimmed[0] == ';') {
    const auto* comment = std::get_if<tessary::CommentLine>(&record);
    check(comment != nullptr, "a # or ; line is a comment");
    check(comment->raw == line, "comment raw is the line text");
    return;
  }
  Kv kv;
  if (match_kv(line, kv)) {
    const auto* got = std::get_if<tessary::KvLine>(&record);
    check(got != nullptr, "an assignment is kv");
    check(got->key == kv.key, "kv key");
    check(got->value == kv.value, "kv value");
    check(got->has_export == kv.has_export, "kv export flag");
    check(got->raw && *got->raw == line, "kv raw is the line text");
    return;
  }
  const auto* unknown = std::get_if<tessary::UnknownLine>(&record);
  check(unknown != nullptr, "anything else is unknown");
  check(unknown->raw == line, "unknown raw is the line text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader hands the parser text that is valid UTF-8; make any input so
  // rather than throw it away.
  const std::string text = tessary::lossy_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<EnvLine> lines = tessary::parse_env_lines(text);

  std::size_t start = 0;
  for (std::size_t i = 0;; ++i) {
    const std::size_t lf = text.find('\n', start);
    std::string_view line = std::string_view(text).substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    while (line.ends_with('\r')) line.remove_suffix(1);
    check(i < lines.size(), "one record per line");
    check_line(line, lines[i]);
    if (lf == std::string::npos) {
      check(i + 1 == lines.size(), "no record beyond the last line");
      break;
    }
    start = lf + 1;
  }
  return 0;
}
