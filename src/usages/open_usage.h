#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "guard/app_state.h"
#include "wire/app_error.h"

namespace tessary {

// Hands a file URI to the desktop; fails with the platform's text.
using LaunchUri = std::expected<void, std::string> (*)(const std::string& uri);

// The desktop's default application for the file's type, through GIO
// (g_app_info_launch_default_for_uri).
std::expected<void, std::string> launch_default_app(const std::string& uri);

// The body of open_usage_file: opens `path` (as the page sent it) with the
// desktop's default application, only when it resolves to a file of the
// last find_usages answer (AppState's usage_files).
// Errors: IoError when it cannot be resolved (with its path);
// PathNotAllowed when it is not a file of that answer; IoError with the
// platform's text (and the path) when the launch fails.
std::expected<void, AppError> open_usage_file(AppState& state, std::string_view path,
                                              LaunchUri launch = &launch_default_app);

}  // namespace tessary
