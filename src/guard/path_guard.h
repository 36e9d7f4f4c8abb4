#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "guard/app_state.h"
#include "wire/app_error.h"

namespace tessary {

// Admits `path` (as the page sent it) only when it resolves to a file of the
// last completed scan whose real location lies inside that scan's root, and
// hands back that canonical path (raw bytes, no link in it when checked): the
// one path a caller may open, through a handle that follows no link, so that
// what is read or written is what was checked.
// Holds scan_root's lock for the whole check, allowed_files' inside it, so it
// never sees the root of one scan with the files of another.
// Errors, in test order: InvalidRootPath (no scan yet); IoError kNotUtf8Path
// when `path` is the text of a scanned file whose path is not valid UTF-8
// (the text cannot say which file it means); IoError (cannot be resolved);
// PathNotAllowed (outside the root, or not a scanned file).
std::expected<std::string, AppError> ensure_allowed_path(AppState& state, std::string_view path);

inline constexpr char kNotUtf8Path[] = "the file's path is not valid UTF-8, so it cannot be read or written";

// True when `path` equals `root` or lies below it, comparing whole components:
// "/a/app/.env" is inside "/a/app", "/a/apple/.env" is not. Both absolute.
bool is_within(std::string_view path, std::string_view root);

}  // namespace tessary
