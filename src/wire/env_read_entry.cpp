#include "wire/env_read_entry.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "wire/path_text.h"

namespace tessary {
namespace {

// Where the writer below puts its text: the answer itself, or a count of
// its bytes, so that the size the batch read budgets is the size written
// (the same code, but for the strings, which are counted in one pass).
struct ByteCount {
  std::size_t size = 0;
  void append(const char*, std::size_t n) { size += n; }
  ByteCount& operator+=(char) {
    ++size;
    return *this;
  }
  ByteCount& operator+=(std::string_view text) {
    size += text.size();
    return *this;
  }
};

// The bytes JSON adds to each byte of valid UTF-8 text: one for the escapes
// of two characters (\" \\ \b \f \n \r \t), five for the other controls
// (\u00xx), none for the rest.
constexpr auto kEscapeExtra = [] {
  std::array<std::uint8_t, 256> extra{};
  for (int c = 0; c < 0x20; ++c) extra[static_cast<std::size_t>(c)] = 5;
  for (const char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) extra[static_cast<unsigned char>(c)] = 1;
  return extra;
}();

// `text` as a JSON string, as json_text writes it: '"' and '\\' escaped,
// the controls below U+0020 as \b \f \n \r \t or \u00xx, everything else
// as it is.
template <class Out>
void append_json_string(Out& out, std::string_view text) {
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
      default: {
        const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(escape, sizeof escape);
      }
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

// As the template writes it, counted a table look-up a byte.
void append_json_string(ByteCount& out, std::string_view text) {
  if (!is_ascii(text) && !is_valid_utf8(text)) {
    out += json_text(Json(std::string(text)));
    return;
  }
  std::size_t size = text.size() + 2;
  for (const char c : text) size += kEscapeExtra[static_cast<unsigned char>(c)];
  out.size += size;
}

template <class Out, class Number>
void append_number(Out& out, Number number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// The file record as its to_json writes it (the tests hold the two to the
// same text), without building a tree for each file.
template <class Out>
void append_file(Out& out, const EnvFileRef& file) {
  out += "{\"id\":";
  append_json_string(out, file.id);
  out += ",\"absolutePath\":";
  append_json_string(out, file.absolute_path);
  out += ",\"fileName\":";
  append_json_string(out, file.file_name);
  out += ",\"folderPath\":";
  append_json_string(out, file.folder_path);
  out += ",\"size\":";
  append_number(out, file.size);
  out += ",\"modifiedAt\":";
  append_number(out, file.modified_at);
  out += '}';
}

std::string_view not_read_name(NotRead not_read) { return not_read == NotRead::alone ? "alone" : "later"; }

template <class Out>
void append_entry(Out& out, const EnvReadEntry& entry) {
  out += "{\"path\":";
  append_json_string(out, entry.path);
  if (entry.outcome) {
    out += ",\"file\":";
    append_file(out, entry.outcome->file);
    out += ",\"text\":";
    append_json_string(out, entry.outcome->text);
    out += ",\"contentHash\":";
    append_json_string(out, entry.outcome->content_hash);
  } else {
    out += ",\"error\":";
    out += json_text(Json(entry.outcome.error()));
    if (entry.not_read != NotRead::no) {
      out += ",\"notRead\":\"";
      out += not_read_name(entry.not_read);
      out += '"';
    }
  }
  out += '}';
}

std::size_t answer_size(const std::vector<EnvReadEntry>& entries) {
  std::size_t size = 2 + (entries.empty() ? 0 : entries.size() - 1);
  for (const auto& entry : entries) size += env_read_entry_json_size(entry);
  return size;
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
    if (entry.not_read != NotRead::no) out["notRead"] = std::string(not_read_name(entry.not_read));
  }
}

std::size_t env_read_entry_json_size(const EnvReadEntry& entry) {
  ByteCount count;
  append_entry(count, entry);
  return count.size;
}

std::string env_read_entries_json(const std::vector<EnvReadEntry>& entries) {
  std::string out;
  out.reserve(answer_size(entries));
  out += '[';
  for (const auto& entry : entries) {
    if (&entry != entries.data()) out += ',';
    append_entry(out, entry);
  }
  out += ']';
  return out;
}

std::string env_read_entries_json(std::vector<EnvReadEntry>&& entries) {
  std::string out;
  out.reserve(answer_size(entries));
  out += '[';
  for (auto& entry : entries) {
    if (&entry != entries.data()) out += ',';
    append_entry(out, entry);
    if (entry.outcome) std::string().swap(entry.outcome->text);
  }
  out += ']';
  return out;
}

}  // namespace tessary
