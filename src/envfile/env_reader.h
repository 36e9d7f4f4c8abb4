#pragma once
#include <cstdint>
#include <expected>
#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "guard/app_state.h"
#include "posix/folder_handle.h"
#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// Cuts text into classified lines: one record per line-feed-separated line
// (N line feeds give N + 1 lines), trailing CRs dropped, nothing interpreted
// (classify_env_line in line_parser.h). Pure; linear in the text's length.
std::vector<EnvLine> parse_env_lines(std::string_view text);

// The largest env file read: 64 MiB. Env files are small; the limit keeps a
// stray huge file from taking the program's memory.
inline constexpr std::uint64_t kMaxEnvFileSize = std::uint64_t{64} << 20;

// The record of an env file just read: named from `requested` (the path as
// the page sent it, not its canonical form), size and time from `st`, taken
// after the read so that it describes the bytes answered.
EnvFileRef env_file_record(std::string_view requested, const struct stat& st);

// The body of read_env_file: the guard, then read_guarded_env_file on the
// canonical path it hands back. Errors: the guard's own, unchanged; then
// read_guarded_env_file's.
std::expected<EnvDocument, AppError> read_env_file(AppState& state, std::string_view path);

// Reads the file at `canonical` (what ensure_allowed_path handed back)
// through open_guarded_file: whole-file read, strict UTF-8 check (a
// byte-order mark is kept as text), parse, then the metadata of the file
// read. The file record is named from `requested`, the path exactly as the
// page sent it, not from its canonical form.
// Errors, as IoError, in check order: open_guarded_file's (a link in any
// component, "not a regular file"); "file is too large (N bytes; the limit is
// 64 MiB)" for a file over kMaxEnvFileSize, checked before reading and again
// by the read; the OS text when it cannot be read or inspected; "stream did
// not contain valid UTF-8". Holds the whole file and its lines in memory.
std::expected<EnvDocument, AppError> read_guarded_env_file(std::string_view canonical, std::string_view requested,
                                                           NoLinkResolve how = NoLinkResolve::kernel);

}  // namespace tessary
