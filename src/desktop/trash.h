#pragma once
// Moving an env file to the desktop's trash, so that it can be got back.

#include <expected>
#include <string_view>

#include "guard/app_state.h"
#include "wire/app_error.h"

namespace tessary {

// Moves the file of the scan at `path` (through the guard) to the user's
// trash (GIO's g_file_trash, the freedesktop trash), and drops it from the
// files the guard admits. Errors: the guard's; IoError TrashUnavailable when
// no trash can take it (none on its file system); IoError with GIO's text
// otherwise.
std::expected<void, AppError> trash_env_file(AppState& state, std::string_view path);

}  // namespace tessary
