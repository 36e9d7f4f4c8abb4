#pragma once
// New env files the page asks for: an empty or prefilled ".env" /
// ".env.<name>" in a folder of the scan, or a copy of a file of the scan.
// Each becomes a file of the scan at once (the guard admits it), so the
// page can open it before any rescan.

#include <expected>
#include <string>
#include <string_view>

#include "guard/app_state.h"
#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// ".env", or ".env." followed by one or more letters, digits, ".", "-", "_".
bool is_new_env_file_name(std::string_view name) noexcept;

// Makes `name` in `folder` (a folder inside the last scan's root, as the
// page sent it) holding `content`, mode 0600: written whole under a
// temporary name, flushed, and put in place only while the name is free.
// Answers the new file's record, named from `folder` + "/" + `name`.
// Errors: InvalidRootPath (no scan); IoError InvalidName (a name
// is_new_env_file_name refuses); PathNotAllowed (a folder outside the root);
// IoError AlreadyExists (the name is taken); the OS error of a failing step.
std::expected<EnvFileRef, AppError> create_env_file(AppState& state, std::string_view folder, std::string_view name,
                                                    std::string_view content);

// Makes `name` beside the file of the scan at `path` as a copy of it: its
// bytes, and its owner, group and bits as a save gives them (copy_access).
// Errors: as create_env_file, and the guard's and reader's for `path`.
std::expected<EnvFileRef, AppError> duplicate_env_file(AppState& state, std::string_view path,
                                                       std::string_view name);

}  // namespace tessary
