#pragma once
// Which file's history a page's path names. History outlives its file, so a
// path is admitted without the file: it must lie inside the last scan's root,
// and it only ever picks a folder of the store by its hash.

#include <expected>
#include <string>
#include <string_view>

#include "guard/app_state.h"
#include "wire/app_error.h"

namespace tessary {

// The path under which a save of the file at `path` keeps its history: the
// file's canonical path when it exists (what the writer hands the history);
// for a file that is gone, its folder's canonical path and its name, or
// while the folder is gone too, the path itself, which must then be
// absolute and hold no "." or ".." component.
// Errors: InvalidRootPath (no scan yet); PathNotAllowed (outside the scan's
// root, or a path that names no file: relative, "..", NUL); the OS error of
// a resolution that fails otherwise than for a missing file.
std::expected<std::string, AppError> history_path_of(AppState& state, std::string_view path);

}  // namespace tessary
