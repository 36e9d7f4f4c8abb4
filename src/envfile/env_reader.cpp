#include "envfile/env_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "posix/path_split.h"
#include "posix/file_io.h"
#include "posix/file_time.h"
#include "guard/path_guard.h"
#include "guard/path_id.h"
#include "wire/path_text.h"

namespace tessary {
std::expected<EnvDocument, AppError> read_env_file(AppState& state, std::string_view path) {
  if (auto allowed = ensure_allowed_path(state, path); !allowed) {
    return std::unexpected(allowed.error());
  }
  const std::string target(path);

  std::string text;
  {
    // Non-blocking so that a FIFO put in the file's place cannot hang the
    // command; a regular file reads the same either way.
    auto file = open_file(target, O_RDONLY | O_NONBLOCK);
    if (!file) return std::unexpected(file.error());
    auto bytes = read_all(file->get());
    if (!bytes) return std::unexpected(bytes.error());
    text = std::move(*bytes);
  }
  if (!is_valid_utf8(text)) return std::unexpected(AppError::io("stream did not contain valid UTF-8"));

  EnvDocument document;
  document.lines = parse_env_lines(text);

  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return std::unexpected(AppError::from_errno(errno));

  const PathParts parts = split_path(path);
  EnvFileRef& file = document.file;
  file.id = hash_path(path);
  file.absolute_path = lossy_utf8(path);
  file.file_name = lossy_utf8(parts.name);
  file.folder_path = lossy_utf8(parts.folder);
  file.size = static_cast<std::uint64_t>(st.st_size);
#ifdef __APPLE__
  file.modified_at = millis_since_epoch(st.st_mtimespec);
#else
  file.modified_at = millis_since_epoch(st.st_mtim);
#endif
  return document;
}

}  // namespace tessary
