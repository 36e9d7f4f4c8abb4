#pragma once
// The records that cross the bridge. JSON conversion lives in wire/json.h.
// Paths are kept as raw bytes (std::string); they become text only through
// lossy_utf8 (wire/path_text.h) when a record is filled.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "wire/app_error.h"

namespace tessary {

struct BlankLine {
  friend bool operator==(const BlankLine&, const BlankLine&) = default;
};
struct CommentLine {
  std::string raw;
  friend bool operator==(const CommentLine&, const CommentLine&) = default;
};
struct KvLine {
  std::string key;
  std::string value;
  bool has_export = false;
  std::optional<std::string> raw;  // the core's parser always fills it
  friend bool operator==(const KvLine&, const KvLine&) = default;
};
struct UnknownLine {
  std::string raw;
  friend bool operator==(const UnknownLine&, const UnknownLine&) = default;
};
using EnvLine = std::variant<BlankLine, CommentLine, KvLine, UnknownLine>;

struct EnvFileRef {
  std::string id;             // hash_path of absolute_path's text
  std::string absolute_path;  // text (lossy UTF-8)
  std::string file_name;      // text
  std::string folder_path;    // text
  std::uint64_t size = 0;     // bytes
  std::int64_t modified_at = 0;  // ms since the epoch; 0 when unknown or earlier
  friend bool operator==(const EnvFileRef&, const EnvFileRef&) = default;
};

struct ProjectGroup {
  std::string id;         // hash_path of root_path
  std::string name;       // last component of the folder, or the whole path
  std::string root_path;  // the folder's path as text
  std::vector<EnvFileRef> env_files;
  // The well-known project files (package.json, go.mod, ...) found directly
  // in the folder, by name, in one fixed order; the page picks how to read
  // the project's env files from them.
  std::vector<std::string> project_files;
  friend bool operator==(const ProjectGroup&, const ProjectGroup&) = default;
};

struct ScanResult {
  std::string root_path;  // canonical scanned root as text
  std::vector<ProjectGroup> groups;
  // Folders that could not be read and were passed over: the first few in
  // walk order (as text), and how many there were in all.
  std::vector<std::string> skipped;
  std::uint64_t skipped_count = 0;
  friend bool operator==(const ScanResult&, const ScanResult&) = default;
};

struct EnvDocument {
  EnvFileRef file;
  std::vector<EnvLine> lines;
  std::string content_hash;  // "sha256:" + 64 lower-case hex digits of the bytes read
  std::string line_ending;   // "\r\n" when most line ends are CRLF, else "\n"
  // Copies that interrupted saves of the file left beside it.
  std::uint32_t leftover_temps = 0;
  // The file's whole text as read: the records drop what a blank line holds
  // (its blanks) and the page keeps every untouched line's bytes.
  std::string text;
  // The file's owner may not write it, or this user cannot: a save asks first.
  bool read_only = false;
  friend bool operator==(const EnvDocument&, const EnvDocument&) = default;
};

struct WriteOptions {
  // A copy of the old content beside the file, as saves made before the
  // history existed (kept for pages that still ask for it).
  bool create_backup = false;
  // The old content kept as a version in the history first; when it cannot
  // be, nothing is written.
  bool keep_history = false;
  // How many versions the history keeps of the file (1 to 1000).
  std::uint32_t versions_kept = 50;
  // Replace a read-only file all the same (the page asked the user).
  bool replace_read_only = false;
  friend bool operator==(const WriteOptions&, const WriteOptions&) = default;
};

// Where git stands on one env file, as the innermost repository holding it
// sees it: in its index, matched by its ignore rules, neither, no repository
// at all, or a repository that could not be read.
enum class GitState { Tracked, Ignored, Untracked, None, Unknown };

// One answer record of git_status.
struct GitFileStatus {
  std::string path;  // the path exactly as the page sent it
  GitState state = GitState::Unknown;
  // Whether a backup of the file would be ignored by that repository;
  // absent (null) when the state is None or Unknown.
  std::optional<bool> backup_ignored;
  friend bool operator==(const GitFileStatus&, const GitFileStatus&) = default;
};

// A path of git_status that the guard refused: the answer for that path
// alone, so that one refused path leaves every other file its answer.
struct GitPathRefused {
  std::string path;  // exactly as the page sent it
  AppError error;
  friend bool operator==(const GitPathRefused&, const GitPathRefused&) = default;
};

// One entry of git_status's answer, per path sent.
using GitStatusEntry = std::variant<GitFileStatus, GitPathRefused>;

}  // namespace tessary
