#include "envfile/env_batch_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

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

AppError answer_full(std::uint64_t budget) {
  return AppError::io("not read with the others: this call's answer is full (it holds at most " +
                      std::to_string(budget) + " bytes); read it in a later call");
}

AppError too_large_for_an_answer(std::uint64_t size, std::uint64_t budget) {
  return AppError::io("not read with the others: its answer alone would take " + std::to_string(size) +
                      " bytes, and one call answers at most " + std::to_string(budget) +
                      "; read the file on its own");
}

// read_guarded_env_file's words, so that both reads fail alike.
AppError too_large(std::uint64_t size) {
  return AppError::io("file is too large (" + std::to_string(size) + " bytes; the limit is 64 MiB)",
                      AppError::Reason::TooLarge);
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
  std::vector<std::uint64_t> sizes;  // of each entry in the answer, its comma included
  sizes.reserve(paths.size());
  std::uint64_t answer = 2;  // "[" and "]"
  const auto comma = [&] { return entries.empty() ? 0u : 1u; };
  // `json_size`: env_read_entry_json_size(entry), when it is known already.
  const auto add = [&](EnvReadEntry entry, std::optional<std::uint64_t> json_size = std::nullopt) {
    const std::uint64_t size = (json_size ? *json_size : env_read_entry_json_size(entry)) + comma();
    answer += size;
    sizes.push_back(size);
    entries.push_back(std::move(entry));
  };
  const auto left_for_later = [&](const std::string& path) {
    return EnvReadEntry{path, std::unexpected(answer_full(budget)), NotRead::later};
  };
  // Once a file did not fit beside those read, every later one waits for a
  // later call: the page reads the files in the order it asked for them.
  bool full = false;
  for (const auto& path : paths) {
    // read_env_file's own two steps, with the budget between them, so that a
    // refused path is told the guard's reason whether or not the answer is full.
    auto canonical = ensure_allowed_path(state, path);
    if (!canonical) {
      add({path, std::unexpected(canonical.error())});
      continue;
    }
    if (full) {
      add(left_for_later(path));
      continue;
    }
    EnvReadEntry read{path, read_guarded_env_text(*canonical, path)};
    // Counted as written, not as read: JSON writes a control byte as six.
    const std::uint64_t size = env_read_entry_json_size(read);
    if (!read.outcome || answer + size + comma() <= budget) {
      add(std::move(read), size);
    } else if (2 + size > budget) {
      add({path, std::unexpected(too_large_for_an_answer(2 + size, budget)), NotRead::alone});
    } else {
      full = true;
      add(left_for_later(path));
    }
  }
  // The errors of the paths after the last file read are answered whatever
  // their size; should they have pushed the answer past the budget, the last
  // files read wait for a later call instead.
  for (std::size_t i = entries.size(); i-- > 0 && answer > budget;) {
    if (!entries[i].outcome) continue;
    entries[i] = left_for_later(entries[i].path);
    const std::uint64_t size = env_read_entry_json_size(entries[i]) + (i == 0 ? 0 : 1);
    answer = answer - sizes[i] + size;
    sizes[i] = size;
  }
  return entries;
}

}  // namespace tessary
