#pragma once
// What the app and its git lookup helper say to each other. The lookup runs
// in a program of its own, so that libgit2 and the TLS and SSH libraries it
// starts never take up the app's memory. The app sends canonical paths, each
// ended by a NUL byte (no path holds one); the helper answers one line per
// path, in order: the state's name, a space, and the backup answer ("1",
// "0", or "-" for none).

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/records.h"

namespace tessary {

// What a repository says of one file.
struct GitVerdict {
  GitState state = GitState::Unknown;
  std::optional<bool> backup_ignored;  // absent when state is None or Unknown
  friend bool operator==(const GitVerdict&, const GitVerdict&) = default;
};

// The state's name on the wire: "tracked", "ignored", "untracked", "none" or
// "unknown".
std::string_view git_state_name(GitState state);

std::string encode_lookup_paths(const std::vector<std::string>& paths);
// Every NUL-ended path of `text`; bytes after the last NUL are not a path.
std::vector<std::string> decode_lookup_paths(std::string_view text);

std::string encode_verdicts(const std::vector<GitVerdict>& verdicts);
// Exactly `count` well-formed lines, or a description of what is wrong.
std::expected<std::vector<GitVerdict>, std::string> decode_verdicts(std::string_view text, std::size_t count);

}  // namespace tessary
