// The file commands as the dispatch fuzzer sees them: they take their
// decoded arguments and answer without touching the file system.

#include "envfile/env_batch_reader.h"
#include "envfile/env_reader.h"
#include "envfile/env_writer.h"
#include "envfile/gitignore_append.h"
#include "envfile/new_env_file.h"
#include "envfile/leftover_temps.h"
#include "scanner/scan.h"

namespace tessary {

// The outcome hangs on the root path alone: an empty one fails, and any other is echoed back with
// empty lists and a zero count.
std::expected<ScanResult, AppError> scan_env_files(AppState& state, std::string_view root_path) {
  // Cleared before the path is checked, so a refused scan resets the flag too.
  state.cancel_requested.store(false, std::memory_order_release);
  if (root_path.empty()) return std::unexpected(AppError::io("No such file or directory (os error 2)"));
  return ScanResult{std::string(root_path), {}, {}, 0};
}

// The parity of the path's length picks the outcome, so one byte more or less flips it: "/a/.env"
// (7 bytes) gives a document of one blank line, "a/.env" (6 bytes) an error.
std::expected<EnvDocument, AppError> read_env_file(AppState&, std::string_view path) {
  if (path.size() % 2 == 0) return std::unexpected(AppError::invalid_root_path());
  return EnvDocument{EnvFileRef{std::string(64, '0'), std::string(path), ".env", "/", 0, 0}, {BlankLine{}}};
}

// The hash's text is never compared; only its presence matters. With one given, 4 bytes of content
// succeed and 6 bytes report a changed file.
std::expected<void, AppError> write_env_file(AppState&, std::string_view, std::string_view content,
                                             const WriteOptions& options,
                                             const std::optional<std::string>& expected_hash, const KeepOldBytes&) {
  // Tested first, so empty content with both a backup and a hash gets this error, although 0 % 3
  // would match the next test too.
  if (options.create_backup && content.empty()) return std::unexpected(AppError::path_not_allowed());
  if (expected_hash && content.size() % 3 == 0) return std::unexpected(AppError::file_changed());
  return {};
}

// Gives one entry per path, in order and with repeats kept.
std::vector<EnvReadEntry> read_env_files(AppState& state, const std::vector<std::string>& paths, std::uint64_t) {
  std::vector<EnvReadEntry> entries;
  for (const std::string& path : paths) {
    auto document = read_env_file(state, path);
    if (!document) {
      // The error stays inside its entry, so one refused path does not stop the others.
      entries.push_back({path, std::unexpected(document.error())});
    } else {
      entries.push_back({path, EnvFileText{document->file, "", document->content_hash}});
    }
  }
  return entries;
}

// Even lengths are refused; odd ones give a count from 0 to 4, so 7 bytes give 2.
std::expected<std::uint32_t, AppError> remove_leftover_temps(AppState&, std::string_view path) {
  if (path.size() % 2 == 0) return std::unexpected(AppError::path_not_allowed());
  return static_cast<std::uint32_t>(path.size() % 5);
}

std::expected<GitignoreAppend, AppError> append_to_gitignore(AppState&, std::string_view path, std::string_view pattern) {
  if (pattern.empty()) return std::unexpected(AppError::io("not a pattern line", AppError::Reason::InvalidName));
  return GitignoreAppend{std::string(path) + "/.gitignore", path.size() % 2 == 0};
}

// Only the name's prefix is checked; the folder may be empty and the content is ignored.
std::expected<EnvFileRef, AppError> create_env_file(AppState&, std::string_view folder, std::string_view name,
                                                    std::string_view) {
  if (!name.starts_with(".env")) return std::unexpected(AppError::io("bad name", AppError::Reason::InvalidName));
  return EnvFileRef{std::string(64, '0'), std::string(folder) + "/" + std::string(name), std::string(name),
                    std::string(folder), 0, 0};
}

// Goes through create_env_file, so the same name rule holds here.
std::expected<EnvFileRef, AppError> duplicate_env_file(AppState& state, std::string_view path, std::string_view name) {
  return create_env_file(state, path, name, "");
}

}  // namespace tessary
