#pragma once
#include <expected>
#include <string_view>
#include <vector>

#include "main/app_state.h"
#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// Cuts text into classified lines: one record per line-feed-separated line,
// trailing CRs dropped, nothing interpreted. Pure.
std::vector<EnvLine> parse_env_lines(std::string_view text);

// The body of read_env_file: guard, strict UTF-8 read, parse, metadata.
std::expected<EnvDocument, AppError> read_env_file(AppState& state, std::string_view path);

}  // namespace tessary
