#pragma once
// One kept version as a file: enough in the file itself to list it again
// when the index is lost.
//
//   tessary-history 1\n
//   {"path":"...","keptAt":N,"size":N,"contentHash":"sha256:..."}\n
//   <the content's bytes>
//
// The id is not written: it is the file's name (without ".version"), and it
// is made from the time and the hash, so a header can be checked against it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "history/history_store.h"

namespace tessary {

// "<kept_at, 16 digits>-<first 16 hex digits of the content hash>".
std::string version_id_of(std::int64_t kept_at, std::string_view content_hash);

// True only for what version_id_of makes: 16 digits, "-", 16 lower-case hex
// digits. Whatever else the page sends is never joined into a path.
bool is_version_id(std::string_view id) noexcept;

// id + ".version"; the id back from such a name (nullopt for another name).
std::string version_file_name(std::string_view id);
std::optional<std::string> id_of_version_file(std::string_view name);

// The header and the content, as written to disk.
std::string encode_version(const HistoryVersion& version, std::string_view content);

// A version file's bytes split back: its record (id taken from `id`) and
// where its content starts. nullopt when the header is not ours, does not
// parse, or does not match the id.
struct DecodedVersion {
  HistoryVersion version;
  std::size_t content_offset = 0;
};
std::optional<DecodedVersion> decode_version(std::string_view bytes, std::string_view id);

// The longest header decode_version accepts (a path is at most PATH_MAX
// bytes, escaped at most six times over).
inline constexpr std::size_t kMaxVersionHeader = 64 * 1024;

}  // namespace tessary
