#include "wire/env_read_entry.h"

#include <cstdint>
#include <cstring>

#include "wire/path_text.h"

namespace tessary {
namespace {

// `text` as a JSON string, as json_text writes it: '"' and '\\' escaped,
// the controls below U+0020 as \b \f \n \r \t or \u00xx, everything else
// as it is.
void append_json_string(std::string& out, std::string_view text) {
  if (!is_ascii(text) && !is_valid_utf8(text)) {
    out += json_text(Json(std::string(text)));  // its own way of replacing what is not UTF-8
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the characters not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

}  // namespace

bool is_ascii(std::string_view text) {
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080u) == 0;
}

void to_json(Json& out, const EnvReadEntry& entry) {
  out = Json::object();
  out["path"] = entry.path;
  if (entry.outcome) {
    out["file"] = Json(entry.outcome->file);
    out["text"] = entry.outcome->text;
    out["contentHash"] = entry.outcome->content_hash;
  } else {
    out["error"] = Json(entry.outcome.error());
  }
}

std::string env_read_entries_json(const std::vector<EnvReadEntry>& entries) {
  std::size_t size = 2;
  for (const auto& entry : entries) size += entry.path.size() + (entry.outcome ? entry.outcome->text.size() : 0) + 400;
  std::string out;
  out.reserve(size + size / 16);  // a few escapes (each line feed takes two)
  out += '[';
  for (const auto& entry : entries) {
    if (&entry != entries.data()) out += ',';
    out += "{\"path\":";
    append_json_string(out, entry.path);
    if (entry.outcome) {
      // The small parts as the tree writes them.
      out += ",\"file\":";
      out += json_text(Json(entry.outcome->file));
      out += ",\"text\":";
      append_json_string(out, entry.outcome->text);
      out += ",\"contentHash\":";
      append_json_string(out, entry.outcome->content_hash);
    } else {
      out += ",\"error\":";
      out += json_text(Json(entry.outcome.error()));
    }
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace tessary
