#include "envfile/line_parser.h"

#include <cstring>

#include "envfile/env_reader.h"

namespace tessary {
namespace {

std::size_t skip_white_space(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const std::size_t n = white_space_length(text, at);
    if (n == 0) break;
    at += n;
  }
  return at;
}

bool is_key_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_key_char(char c) { return is_key_start(c) || (c >= '0' && c <= '9'); }

// Tries "([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.*)" at `at`. Neither the key nor the
// white space can give back characters and still let '=' follow, so greedy
// single-pass scanning gives exactly the backtracking result.
bool match_assignment(std::string_view line, std::size_t at, KvLine& out) {
  if (at >= line.size() || !is_key_start(line[at])) return false;
  std::size_t end = at + 1;
  while (end < line.size() && is_key_char(line[end])) ++end;
  std::size_t pos = skip_white_space(line, end);
  if (pos >= line.size() || line[pos] != '=') return false;
  pos = skip_white_space(line, pos + 1);
  out.key.assign(line.substr(at, end - at));
  out.value.assign(line.substr(pos));
  return true;
}

std::size_t count_line_feeds(std::string_view text) {
  std::size_t count = 0;
  for (const char* at = text.data(), *end = at + text.size(); at < end; ++count) {
    const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    if (lf == nullptr) break;
    at = static_cast<const char*>(lf) + 1;
  }
  return count;
}

}  // namespace

std::size_t white_space_length(std::string_view text, std::size_t at) {
  const std::size_t left = text.size() - at;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char b0 = byte(0);
  if (b0 == 0x20 || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
  if (b0 < 0xC2) return 0;
  if (b0 == 0xC2) return left >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0) ? 2 : 0;
  if (left < 3) return 0;
  const unsigned char b1 = byte(1), b2 = byte(2);
  switch (b0) {
    case 0xE1:  // U+1680
      return b1 == 0x9A && b2 == 0x80 ? 3 : 0;
    case 0xE2:
      if (b1 == 0x80) {  // U+2000..U+200A, U+2028, U+2029, U+202F
        return (b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF ? 3 : 0;
      }
      return b1 == 0x81 && b2 == 0x9F ? 3 : 0;  // U+205F
    case 0xE3:  // U+3000
      return b1 == 0x80 && b2 == 0x80 ? 3 : 0;
    default:
      return 0;
  }
}

EnvLine classify_env_line(std::string_view line) {
  const std::size_t start = skip_white_space(line, 0);
  if (start == line.size()) return BlankLine{};
  if (line[start] == '#' || line[start] == ';') return CommentLine{std::string(line)};

  KvLine kv;
  // The optional "export\s+" is taken whenever an assignment can still follow
  // it; otherwise "export" may itself be the key ("export=1", "export =1").
  constexpr std::string_view kExport = "export";
  if (line.substr(start).starts_with(kExport)) {
    const std::size_t after = start + kExport.size();
    const std::size_t key_at = skip_white_space(line, after);
    if (key_at > after && match_assignment(line, key_at, kv)) {
      kv.has_export = true;
      kv.raw.emplace(line);
      return kv;
    }
  }
  if (match_assignment(line, start, kv)) {
    kv.raw.emplace(line);
    return kv;
  }
  return UnknownLine{std::string(line)};
}

std::vector<EnvLine> parse_env_lines(std::string_view text) {
  std::vector<EnvLine> lines;
  // Sizing the list once, from a memchr-speed count of line feeds, halves the
  // time of a first read of a large file: growing it moves every record
  // again and again and touches fresh memory each time.
  lines.reserve(count_line_feeds(text) + 1);
  std::size_t begin = 0;
  while (true) {
    const void* lf =
        begin < text.size() ? std::memchr(text.data() + begin, '\n', text.size() - begin) : nullptr;
    const std::size_t end =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
    std::size_t stop = end;
    while (stop > begin && text[stop - 1] == '\r') --stop;
    lines.push_back(classify_env_line(text.substr(begin, stop - begin)));
    if (!lf) break;
    begin = end + 1;
  }
  return lines;
}

}  // namespace tessary
