#include "envfile/env_batch_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "envfile/content_hash.h"
#include "envfile/env_reader.h"
#include "envfile/guarded_file.h"
#include "envfile/line_parser.h"
#include "guard/path_guard.h"
#include "posix/at_file.h"
#include "posix/file_io.h"
#include "wire/path_text.h"

namespace tessary {
namespace {

AppError over_budget(std::uint64_t read, std::uint64_t budget) {
  return AppError::io("not read: this call already read " + std::to_string(read) + " bytes, and one call reads at most " +
                      std::to_string(budget) + "; read the file on its own");
}

// read_guarded_env_file's words, so that both reads fail alike.
AppError too_large(std::uint64_t size) {
  return AppError::io("file is too large (" + std::to_string(size) + " bytes; the limit is 64 MiB)");
}

bool is_blank(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t n = white_space_length(line, at);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

// Turns a file's text, in place, into its lines' text as parse_env_lines
// cuts and classify_env_line keeps them: each line-feed-separated line loses
// its trailing carriage returns, and a line of white space only becomes
// empty (a blank line has no text of its own). One pass; nothing moves
// until the first line that changes, so a file with neither is left as it is.
void to_lines_text(std::string& text) {
  char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t out = 0;
  std::size_t begin = 0;
  while (true) {
    const void* lf = begin < size ? std::memchr(data + begin, '\n', size - begin) : nullptr;
    const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
    std::size_t stop = end;
    while (stop > begin && data[stop - 1] == '\r') --stop;
    if (stop > begin && is_blank(std::string_view(data + begin, stop - begin))) stop = begin;
    if (out != begin) std::memmove(data + out, data + begin, stop - begin);
    out += stop - begin;
    if (!lf) break;
    data[out++] = '\n';
    begin = end + 1;
  }
  text.resize(out);
}

// read_guarded_env_file's read, every check and error the same, without
// what the index does not use: no line records, no line ending, no count of
// leftover copies (a listing of the file's folder each).
std::expected<EnvFileText, AppError> read_guarded_env_text(std::string_view canonical, std::string_view requested) {
  auto target = open_guarded_file(canonical);
  if (!target) return std::unexpected(target.error());
  const int fd = target->file.get();
  const auto size = static_cast<std::uint64_t>(target->status.st_size);
  if (size > kMaxEnvFileSize) return std::unexpected(too_large(size));

  EnvFileText read;
  {
    // One byte past the limit tells a file that grew since the check.
    auto bytes = read_up_to(fd, kMaxEnvFileSize + 1);
    if (!bytes) return std::unexpected(bytes.error());
    read.text = std::move(*bytes);
  }
  if (read.text.size() > kMaxEnvFileSize) {
    const auto now = status_of(fd);
    const std::uint64_t grown = now ? static_cast<std::uint64_t>(now->st_size) : 0;
    return std::unexpected(too_large(std::max<std::uint64_t>(grown, read.text.size())));
  }
  if (!is_ascii(read.text) && !is_valid_utf8(read.text)) {
    return std::unexpected(AppError::io("stream did not contain valid UTF-8"));
  }
  read.content_hash = content_hash(read.text);
  to_lines_text(read.text);

  // Taken after the read, as the file is described when the command answers.
  const auto st = status_of(fd);
  if (!st) return std::unexpected(st.error());

  read.file = env_file_record(requested, *st);
  return read;
}

}  // namespace

std::vector<EnvReadEntry> read_env_files(AppState& state, const std::vector<std::string>& paths,
                                         std::uint64_t budget) {
  std::vector<EnvReadEntry> entries;
  entries.reserve(paths.size());
  std::uint64_t read = 0;
  for (const auto& path : paths) {
    // read_env_file's own two steps, with the budget between them, so that a
    // refused path is told the guard's reason whether or not the budget ran out.
    auto canonical = ensure_allowed_path(state, path);
    if (!canonical) {
      entries.push_back({path, std::unexpected(canonical.error())});
    } else if (read >= budget) {
      entries.push_back({path, std::unexpected(over_budget(read, budget))});
    } else {
      auto text = read_guarded_env_text(*canonical, path);
      if (text) read += text->file.size;
      entries.push_back({path, std::move(text)});
    }
  }
  return entries;
}

}  // namespace tessary
