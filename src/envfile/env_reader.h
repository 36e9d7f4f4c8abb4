#pragma once
#include <expected>
#include <string_view>
#include <vector>

#include "guard/app_state.h"
#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// Cuts text into classified lines: one record per line-feed-separated line
// (N line feeds give N + 1 lines), trailing CRs dropped, nothing interpreted
// (classify_env_line in line_parser.h). Pure; linear in the text's length.
std::vector<EnvLine> parse_env_lines(std::string_view text);

// The body of read_env_file: guard, whole-file read, strict UTF-8 check (a
// byte-order mark is kept as text), parse, then the file's metadata following
// links. The file record is named from `path` exactly as sent, not from its
// canonical form. Errors: the guard's own, unchanged; IoError with the OS
// text when the file cannot be read or inspected; IoError "stream did not
// contain valid UTF-8".
std::expected<EnvDocument, AppError> read_env_file(AppState& state, std::string_view path);

}  // namespace tessary
