#pragma once
#include <expected>
#include <string_view>

#include "main/app_state.h"
#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// The body of write_env_file: guard, optional backup, temp file, full flush,
// rename over the target.
std::expected<void, AppError> write_env_file(AppState& state, std::string_view path,
                                             std::string_view content, const WriteOptions& options);

}  // namespace tessary
