#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "guard/app_state.h"
#include "wire/app_error.h"

namespace tessary {

// Admits `path` (a folder, as the page sent it) only when it resolves to the
// folder of a group of the last completed scan: a folder holding, directly,
// at least one env file that scan registered. Hands back its canonical path
// (raw bytes). Holds scan_root's lock for the whole check, allowed_files'
// inside it, as ensure_allowed_path does.
// Errors, in test order: InvalidRootPath (no scan yet); IoError (cannot be
// resolved, with its path); PathNotAllowed (outside the root, or a folder the
// scan did not list).
std::expected<std::string, AppError> ensure_scanned_folder(AppState& state, std::string_view path);

}  // namespace tessary
