#pragma once
// The two name tests of a scan: which files are env files, and which folders
// are pruned before they are opened.

#include <string_view>

#include "scanner/dir_walker.h"

namespace tessary {

// True when a file name (raw bytes) is an env file name: exactly ".env", or
// ".env." followed by at least one more character, none of them a line feed.
// Testing the raw bytes gives the same answer as testing their lossy UTF-8
// text: the replacement only touches invalid sequences, which are never
// ASCII, so the ".env." prefix, the emptiness of the rest and every line
// feed in it survive the conversion unchanged.
bool is_env_file_name(std::string_view name) noexcept;

// True for an entry that the walk must drop with its whole subtree: a folder
// (by its own type; a link to a folder is a link) whose name is exactly one of
// the eight dependency, build and version-control names. The comparison is
// byte for byte, so a name that is not valid UTF-8 is never one of them.
bool is_ignored_dir(EntryKind kind, std::string_view name) noexcept;

}  // namespace tessary
