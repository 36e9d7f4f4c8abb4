#pragma once
// The history of env files: earlier contents that saves replaced, kept in the
// app's own data folder (never beside the file, where git would pick them
// up), so that a user can look at them, restore one, and delete them.
//
// On disk, below the history folder (made 0700 when missing):
//   <64 hex digits: SHA-256 of the file's path>/       one folder per file, 0700
//       <id>.version    one kept content (0600): a header naming the file's
//                       path, the time it was kept, its size and content
//                       hash, then the bytes as they were (version_file.h)
//       index.json      the list of the folder's versions (0600), a cache:
//                       when it is missing, unreadable, or does not list
//                       exactly the version files present, it is rebuilt
//                       from their headers
// Every file is written as a save writes one: a fresh private temporary
// file, flushed, renamed into place, then the folder flushed.
//
// A file's history is found by the file's path alone: history of a file that
// no longer exists stays until it is deleted. A version id or a path given by
// the page never becomes part of a name on disk as it is: the path is hashed,
// and an id is used only after is_version_id accepted it.
//
// Not thread-safe: every call runs on the file worker, one at a time.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "wire/app_error.h"

namespace tessary {

// What identifies one kept content.
struct HistoryVersion {
  std::string id;            // is_version_id
  std::string path;          // the file's absolute path (raw bytes)
  std::int64_t kept_at = 0;  // ms since the epoch
  std::uint64_t size = 0;    // bytes
  std::string content_hash;  // "sha256:" + 64 lower-case hex digits
  friend bool operator==(const HistoryVersion&, const HistoryVersion&) = default;
};

// A file that has history: its path, how many versions, and the newest one's time.
struct HistoryFile {
  std::string path;
  std::uint32_t versions = 0;
  std::int64_t newest_at = 0;
  friend bool operator==(const HistoryFile&, const HistoryFile&) = default;
};

// How many versions a file keeps unless told otherwise, and the bounds of
// what the page may ask for.
inline constexpr std::size_t kDefaultVersionsKept = 50;
inline constexpr std::size_t kMaxVersionsKept = 1000;

// "$XDG_DATA_HOME/tessary/history" when XDG_DATA_HOME is an absolute path,
// else "$HOME/.local/share/tessary/history"; empty when neither is known.
std::string default_history_folder();

// Current time in ms since the epoch.
std::int64_t now_millis();

class HistoryStore {
 public:
  // `folder`: the absolute path of the history folder; nothing is made
  // until the first keep.
  explicit HistoryStore(std::string folder);

  const std::string& folder() const { return folder_; }

  // Fails unless the history folder (or, while it does not exist yet, its
  // nearest existing ancestor, resolved) lies outside `root` (canonical):
  // history is never written inside a scanned folder. Errors: IoError
  // (reason other) naming the folder.
  std::expected<void, AppError> ensure_outside(std::string_view root) const;

  // Keeps `content` as the newest version of the file at `path`, made at
  // `kept_at`, then drops the oldest versions beyond `limit` (clamped to
  // 1..kMaxVersionsKept). A content equal to the newest version's is not
  // kept twice: that version is answered. Errors: IoError with the OS text
  // of the failing step (the folder cannot be made or written, no space);
  // nothing half-made is left.
  std::expected<HistoryVersion, AppError> keep(std::string_view path, std::string_view content,
                                               std::int64_t kept_at, std::size_t limit = kDefaultVersionsKept);

  // The versions of the file at `path`, newest first (by time, then id);
  // none when it has no history. Rebuilds a damaged index.
  std::expected<std::vector<HistoryVersion>, AppError> list(std::string_view path);

  // The bytes of version `id` of the file at `path`, checked against the
  // hash its header names. Errors: IoError notFound for an id that is not
  // well-formed or names no version of that file; IoError "the kept version
  // is damaged" when its header or hash does not match.
  std::expected<std::string, AppError> read(std::string_view path, std::string_view id);

  // Deletes one version (its file, then the index); an id that names no
  // version is notFound, as for read. The file's folder goes with its last
  // version.
  std::expected<void, AppError> remove(std::string_view path, std::string_view id);

  // Deletes every version of the file at `path` and its folder; a file with
  // no history is no error.
  std::expected<void, AppError> remove_all(std::string_view path);

  // Every file with at least one version, in no particular order; none
  // when the history folder does not exist.
  std::expected<std::vector<HistoryFile>, AppError> files();

 private:
  std::string folder_;
};

}  // namespace tessary
