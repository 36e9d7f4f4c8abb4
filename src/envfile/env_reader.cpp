/*
 * Turns a path sent by the page into a parsed env document. The guard resolves the path first;
 * then the file is opened once, and its bytes and its recorded size and time come from that one
 * descriptor, so a file renamed over the path meanwhile cannot be mixed in. The canonical path
 * serves for opening, the requested one for naming the record and the errors. A failing step gives
 * an error, not a partial document.
 */
#include "envfile/env_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "envfile/content_hash.h"
#include "envfile/guarded_file.h"
#include "envfile/leftover_temps.h"
#include "envfile/read_only.h"
#include "guard/path_guard.h"
#include "guard/path_id.h"
#include "posix/at_file.h"
#include "posix/file_io.h"
#include "posix/file_time.h"
#include "posix/path_split.h"
#include "wire/path_text.h"

namespace tessary {
namespace {

AppError too_large(std::uint64_t size) {
  return AppError::io("file is too large (" + std::to_string(size) + " bytes; the limit is 64 MiB)", AppError::Reason::TooLarge);
}

}  // namespace

std::expected<EnvDocument, AppError> read_env_file(AppState& state, std::string_view path) {
  auto canonical = ensure_allowed_path(state, path);
  if (!canonical) return std::unexpected(concerning(canonical.error(), path));
  auto document = read_guarded_env_file(*canonical, path);
  if (!document) return std::unexpected(concerning(document.error(), path));
  return document;
}

std::expected<EnvDocument, AppError> read_guarded_env_file(std::string_view canonical, std::string_view requested,
                                                           NoLinkResolve how) {
  auto target = open_guarded_file(canonical, how);
  if (!target) return std::unexpected(target.error());
  const int fd = target->file.get();
  const auto size = static_cast<std::uint64_t>(target->status.st_size);
  // Spares reading a file already known to be too big; exactly 67108864 bytes still passes.
  if (size > kMaxEnvFileSize) return std::unexpected(too_large(size));

  std::string text;
  {
    // One byte past the limit tells a file that grew since the check.
    auto bytes = read_up_to(fd, kMaxEnvFileSize + 1);
    if (!bytes) return std::unexpected(bytes.error());
    text = std::move(*bytes);
  }
  if (text.size() > kMaxEnvFileSize) {
    // The read stops one byte past the limit, so the size is asked for again: a file grown to
    // 70000000 bytes is reported as that, not as 67108865. When the status fails or the file has
    // shrunk since, the count of bytes read stands in.
    const auto now = status_of(fd);
    const std::uint64_t grown = now ? static_cast<std::uint64_t>(now->st_size) : 0;
    return std::unexpected(too_large(std::max<std::uint64_t>(grown, text.size())));
  }
  if (!is_valid_utf8(text)) return std::unexpected(AppError::io("stream did not contain valid UTF-8"));

  EnvDocument document;
  document.lines = parse_env_lines(text);
  document.content_hash = content_hash(text);
  document.line_ending = line_ending_of(text);
  // Moved last, since the three calls above still read `text`.
  document.text = std::move(text);

  // Taken after the read, as the file is described when the command answers.
  const auto st = status_of(fd);
  if (!st) return std::unexpected(st.error());

  document.file = env_file_record(requested, *st);
  document.read_only = is_read_only(target->folder.get(), target->name, *st);
  document.leftover_temps =
      static_cast<std::uint32_t>(leftover_temps(target->folder.get(), target->name, target->status).size());
  return document;
}

EnvFileRef env_file_record(std::string_view requested, const struct stat& st) {
  const PathParts parts = split_path(requested);
  EnvFileRef file;
  // Hashed from the raw bytes, while the fields below pass through lossy_utf8: paths that differ
  // only in invalid bytes may look alike there, but their ids are made from different input.
  file.id = hash_path(requested);
  file.absolute_path = lossy_utf8(requested);
  file.file_name = lossy_utf8(parts.name);
  file.folder_path = lossy_utf8(parts.folder);
  file.size = static_cast<std::uint64_t>(st.st_size);
#ifdef __APPLE__
  file.modified_at = millis_since_epoch(st.st_mtimespec);
#else
  file.modified_at = millis_since_epoch(st.st_mtim);
#endif
  return file;
}

}  // namespace tessary
