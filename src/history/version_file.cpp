/*
 * Defines the layout of one kept version and the id that names it. A version file is a fixed first
 * line, one line of JSON, then the content's raw bytes to the end. encode_version builds it, and
 * decode_version checks it and answers where the content starts instead of copying it. The id is
 * derived from the time and the content hash, which lets a file's name and header be checked
 * against each other.
 */
#include "history/version_file.h"

#include <nlohmann/json.hpp>

namespace tessary {
namespace {

constexpr std::string_view kMagic = "tessary-history 1\n";
constexpr std::string_view kSuffix = ".version";
constexpr std::size_t kTimeDigits = 16;
constexpr std::size_t kHashDigits = 16;
constexpr std::string_view kHashPrefix = "sha256:";

bool all_of(std::string_view text, bool (*test)(char)) {
  for (const char c : text) {
    if (!test(c)) return false;
  }
  return true;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

}  // namespace

// Zero padding makes the order of the text the order of time. 1700000000000 has 13 digits and
// becomes "0001700000000000", followed by "-" and the first 16 hash digits. Times before the epoch
// count as 0, as a minus sign would break the form.
std::string version_id_of(std::int64_t kept_at, std::string_view content_hash) {
  std::string time = std::to_string(kept_at < 0 ? 0 : kept_at);
  if (time.size() < kTimeDigits) time.insert(0, kTimeDigits - time.size(), '0');
  std::string_view hex = content_hash.starts_with(kHashPrefix) ? content_hash.substr(kHashPrefix.size()) : content_hash;
  return time + "-" + std::string(hex.substr(0, kHashDigits));
}

bool is_version_id(std::string_view id) noexcept {
  // The length is tested first, so the index and both substrings below stay in range.
  if (id.size() != kTimeDigits + 1 + kHashDigits || id[kTimeDigits] != '-') return false;
  return all_of(id.substr(0, kTimeDigits), is_digit) && all_of(id.substr(kTimeDigits + 1), is_hex);
}

std::string version_file_name(std::string_view id) { return std::string(id) + std::string(kSuffix); }

std::optional<std::string> id_of_version_file(std::string_view name) {
  if (!name.ends_with(kSuffix)) return std::nullopt;
  const std::string_view id = name.substr(0, name.size() - kSuffix.size());
  if (!is_version_id(id)) return std::nullopt;
  return std::string(id);
}

std::string encode_version(const HistoryVersion& version, std::string_view content) {
  nlohmann::ordered_json header = {{"path", version.path},
                                   {"keptAt", version.kept_at},
                                   {"size", version.size},
                                   {"contentHash", version.content_hash}};
  std::string bytes(kMagic);
  // JSON holds text only: bytes of a path that are not UTF-8 become U+FFFD.
  // The file's folder is named from the path's own bytes, so it is found
  // all the same; only the path a listing of every file shows is lossy.
  bytes += header.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  bytes += '\n';
  bytes += content;
  return bytes;
}

std::optional<DecodedVersion> decode_version(std::string_view bytes, std::string_view id) {
  if (!bytes.starts_with(kMagic)) return std::nullopt;
  // JSON escapes a newline inside a string, so the first raw one after the magic ends the header,
  // even when the path holds one.
  const std::size_t end = bytes.find('\n', kMagic.size());
  if (end == std::string_view::npos || end - kMagic.size() > kMaxVersionHeader) return std::nullopt;
  const auto header = nlohmann::json::parse(bytes.substr(kMagic.size(), end - kMagic.size()), nullptr, false);
  if (!header.is_object()) return std::nullopt;
  const auto path = header.find("path");
  const auto kept_at = header.find("keptAt");
  const auto size = header.find("size");
  const auto hash = header.find("contentHash");
  if (path == header.end() || !path->is_string() || kept_at == header.end() || !kept_at->is_number_integer() ||
      size == header.end() || !size->is_number_unsigned() || hash == header.end() || !hash->is_string()) {
    return std::nullopt;
  }
  DecodedVersion decoded;
  decoded.version.id = std::string(id);
  decoded.version.path = path->get<std::string>();
  decoded.version.kept_at = kept_at->get<std::int64_t>();
  decoded.version.size = size->get<std::uint64_t>();
  decoded.version.content_hash = hash->get<std::string>();
  decoded.content_offset = end + 1;
  // Rejects a version file that was renamed, or whose time or leading hash digits were changed.
  if (version_id_of(decoded.version.kept_at, decoded.version.content_hash) != id) return std::nullopt;
  // Finds content cut short or added to: a size of 10 with 9 bytes left fails. The hash is not
  // computed here; HistoryStore::read does that.
  if (bytes.size() - decoded.content_offset != decoded.version.size) return std::nullopt;
  return decoded;
}

}  // namespace tessary
