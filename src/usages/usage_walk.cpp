#include "usages/usage_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "posix/unique_fd.h"
#include "scanner/dir_walker.h"
#include "scanner/env_name.h"
#include "scanner/skipped_folders.h"
#include "usages/git_ignore.h"
#include "wire/path_text.h"

namespace tessary {
namespace {

constexpr int kOpenFile = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// Failures that say nothing about the entry at hand but about the process.
bool ends_the_walk(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

std::string_view parent_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return path;
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

bool lead_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Characters (lead bytes; an invalid byte counts as one) in `bytes`.
std::size_t characters(std::string_view bytes) {
  return static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), lead_byte));
}

// The byte offset in `bytes` after `count` characters from `from`.
std::size_t advance(std::string_view bytes, std::size_t from, std::size_t count) {
  std::size_t i = from;
  while (i < bytes.size() && count > 0) {
    ++i;
    while (i < bytes.size() && !lead_byte(bytes[i])) ++i;
    --count;
  }
  return i;
}

bool trim_char(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The text shown for a place: the line trimmed, and when longer than
// kMaxPlaceText characters, the part of it that holds the name (from its
// start when the name is near enough to it).
std::string place_text(std::string_view line, std::size_t name_at) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end && trim_char(line[begin])) ++begin;
  while (end > begin && trim_char(line[end - 1])) --end;
  std::string_view text = line.substr(begin, end - begin);
  const std::size_t at = name_at > begin ? std::min(name_at - begin, text.size()) : 0;
  if (text.size() > kMaxPlaceText) {
    // Up to 4 bytes a character: the byte length bounds the count cheaply.
    std::size_t start = 0;
    if (characters(text.substr(0, at)) > kMaxPlaceText - 60) {
      start = at;
      for (int back = 0; back < 40 && start > 0; ++back) {
        --start;
        while (start > 0 && !lead_byte(text[start])) --start;
      }
    }
    text = text.substr(start, advance(text, start, kMaxPlaceText) - start);
  }
  std::string shown = lossy_utf8(text);
  // Invalid bytes become one character each, so the count holds after the
  // replacement; only a cut through a sequence can add one more.
  shown.resize(advance(shown, 0, kMaxPlaceText));
  return shown;
}

class Collector {
 public:
  Collector(const std::string& root, const NameSet& env_names)
      : root_(root), rel_start_(root.ends_with('/') ? root.size() : root.size() + 1), env_names_(env_names),
        buffer_(new char[kMaxSourceFileSize + 1]) {}

  std::expected<UsageReport, AppError> run(const UsageStop& stop);

 private:
  std::expected<void, AppError> read_file(DirWalker& walker, const WalkItem& item, SourceLanguage language);
  void note_reads(std::string_view rel, std::string_view text);
  void read_ignore_file(DirWalker& walker, const WalkItem& item, std::string_view rel);
  void read_ignore_files_above();

  const std::string& root_;
  std::size_t rel_start_;
  const NameSet& env_names_;
  std::unique_ptr<char[]> buffer_;
  std::vector<VariableRead> reads_;
  IgnoreStack ignores_;
  SkippedFolders skipped_folders_;
  std::unordered_map<std::string, std::vector<UsagePlace>, NameHash, std::equal_to<>> places_;
  UsageReport report_;
};

std::expected<UsageReport, AppError> Collector::run(const UsageStop& stop) {
  DirWalker walker(root_, &is_ignored_dir);
  while (const WalkItem* item = walker.next()) {
    if (stop.requested()) return std::unexpected(AppError::scan_canceled());
    if (item->error != 0) {
      if (item->depth == 0 || ends_the_walk(item->error)) {
        return std::unexpected(AppError::from_errno(item->error, lossy_utf8(item->path)));
      }
      if (item->error == ENOENT) {
        ++report_.skipped.vanished;
        continue;
      }
      skipped_folders_.note(item->failure == WalkFailure::Folder ? item->path : parent_of(item->path));
      continue;
    }
    if (item->depth == 0) {
      if (item->kind != EntryKind::Directory) return std::unexpected(AppError::from_errno(ENOTDIR, lossy_utf8(root_)));
      read_ignore_files_above();
      read_ignore_file(walker, *item, {});
      continue;
    }
    ignores_.leave_to(item->depth);
    const std::string_view rel = item->path.substr(rel_start_);
    switch (item->kind) {
      case EntryKind::Directory:
        if (ignores_.ignored(rel, item->name, true)) {
          walker.skip_children();
        } else {
          read_ignore_file(walker, *item, rel);
        }
        break;
      case EntryKind::Symlink:
        if (!ignores_.ignored(rel, item->name, false)) ++report_.skipped.symlinks;
        break;
      case EntryKind::RegularFile: {
        const SourceLanguage language = language_of(item->name);
        if (language == SourceLanguage::None || ignores_.ignored(rel, item->name, false)) break;
        if (auto read = read_file(walker, *item, language); !read) return std::unexpected(read.error());
        break;
      }
      case EntryKind::Other: break;
    }
  }

  report_.skipped.folder_count = skipped_folders_.count();
  report_.skipped.folders = skipped_folders_.take_listed();
  report_.root_path = lossy_utf8(root_);
  report_.variables.reserve(places_.size());
  for (auto& [name, places] : places_) report_.variables.push_back(VariableUsages{name, std::move(places)});
  std::sort(report_.variables.begin(), report_.variables.end(),
            [](const VariableUsages& a, const VariableUsages& b) { return a.name < b.name; });
  return std::move(report_);
}

// A .gitignore file's patterns, or nothing when there is no such regular
// file (or it cannot be read, or is too large to be one).
std::optional<GitIgnoreFile> read_ignore_text(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > kMaxSourceFileSize) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  const ssize_t n = ::read(fd, text.data(), text.size());
  if (n <= 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(n));
  GitIgnoreFile file = GitIgnoreFile::parse(text);
  if (file.empty()) return std::nullopt;
  return file;
}

// When the project folder lies inside a repository whose top is above it
// (a package of a monorepo), the .gitignore files of the folders from that
// top down to the project's parent apply too, as they do for git.
void Collector::read_ignore_files_above() {
  struct stat st {};
  if (::lstat((root_ + "/.git").c_str(), &st) == 0) return;  // the project is the repository's top
  std::vector<std::string> folders;  // the root's ancestors, nearest first
  std::string folder = root_;
  bool in_repository = false;
  while (folder.size() > 1) {
    const std::size_t slash = folder.rfind('/');
    folder.resize(slash == 0 ? 1 : slash);
    folders.push_back(folder);
    if (::lstat((folder == "/" ? std::string("/.git") : folder + "/.git").c_str(), &st) == 0) {
      in_repository = true;
      break;
    }
  }
  if (!in_repository) return;
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    const std::string path = (*it == "/" ? std::string() : *it) + "/.gitignore";
    const UniqueFd fd(::open(path.c_str(), kOpenFile));
    auto file = read_ignore_text(fd.get());
    if (!file) continue;
    const std::size_t skip = *it == "/" ? 1 : it->size() + 1;
    ignores_.push_above(root_.substr(skip), std::move(*file));
  }
}

// The .gitignore of the folder just yielded, read before its entries are:
// the walk has not opened the folder yet, so it is named through it.
void Collector::read_ignore_file(DirWalker& walker, const WalkItem& item, std::string_view rel) {
  UniqueFd fd;
  if (item.depth == 0) {
    fd = UniqueFd(::open((root_ + "/.gitignore").c_str(), kOpenFile));
  } else {
    const auto dir = walker.parent_fd();
    if (!dir) return;
    fd = UniqueFd(::openat(*dir, (std::string(item.name) + "/.gitignore").c_str(), kOpenFile));
  }
  auto file = read_ignore_text(fd.get());
  if (file) ignores_.push(item.depth, std::string(rel), std::move(*file));
}

std::expected<void, AppError> Collector::read_file(DirWalker& walker, const WalkItem& item, SourceLanguage language) {
  const auto dir = walker.parent_fd();
  if (!dir) {
    if (ends_the_walk(dir.error())) return std::unexpected(AppError::from_errno(dir.error(), lossy_utf8(item.path)));
    skipped_folders_.note(parent_of(item.path));
    return {};
  }
  // The name ends in a NUL inside the walked path.
  const UniqueFd fd(::openat(*dir, std::string(item.name).c_str(), kOpenFile));
  if (!fd) {
    const int error = errno;
    if (ends_the_walk(error)) return std::unexpected(AppError::from_errno(error, lossy_utf8(item.path)));
    if (error == ENOENT) {
      ++report_.skipped.vanished;
    } else if (error == ELOOP) {
      ++report_.skipped.symlinks;  // swapped for a link since it was listed
    } else {
      ++report_.skipped.unreadable;
    }
    return {};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    ++report_.skipped.unreadable;
    return {};
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxSourceFileSize) {
    ++report_.skipped.too_large;
    return {};
  }
  // One byte more than the size asks the kernel to say the end in the same
  // call (a short read), and catches a file that grew meanwhile.
  std::size_t want = static_cast<std::size_t>(st.st_size) + 1;
  std::size_t len = 0;
  char* buffer = buffer_.get();
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer + len, want - len);
    if (n < 0) {
      if (errno == EINTR) continue;
      ++report_.skipped.unreadable;
      return {};
    }
    len += static_cast<std::size_t>(n);
    if (n == 0 || len < want) break;
    if (len > kMaxSourceFileSize) {
      ++report_.skipped.too_large;
      return {};
    }
    want = kMaxSourceFileSize + 1;
  }
  const std::string_view text(buffer, len);
  if (std::memchr(buffer, '\0', std::min(len, kBinarySniffSize)) != nullptr) {
    ++report_.skipped.binary;
    return {};
  }
  ++report_.files_read;
  reads_.clear();
  find_variable_reads(language, text, env_names_, reads_);
  if (!reads_.empty()) {
    report_.file_paths.emplace_back(item.path);
    note_reads(item.path.substr(rel_start_), text);
  }
  return {};
}

void Collector::note_reads(std::string_view rel, std::string_view text) {
  const auto file = static_cast<std::uint32_t>(report_.files.size());
  report_.files.push_back(lossy_utf8(rel));
  std::size_t line_start = 0;
  std::uint32_t line = 1;
  for (const VariableRead& read : reads_) {
    // Reads come sorted by offset: count the line feeds on the way.
    for (;;) {
      const void* feed = std::memchr(text.data() + line_start, '\n', read.offset - line_start);
      if (feed == nullptr) break;
      line_start = static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) + 1;
      ++line;
    }
    const void* feed = std::memchr(text.data() + read.offset, '\n', text.size() - read.offset);
    const std::size_t line_end =
        feed == nullptr ? text.size() : static_cast<std::size_t>(static_cast<const char*>(feed) - text.data());
    const std::string_view line_text = text.substr(line_start, line_end - line_start);
    const std::size_t at = read.offset - line_start;
    auto it = places_.find(read.name);
    if (it == places_.end()) it = places_.emplace(std::string(read.name), std::vector<UsagePlace>{}).first;
    it->second.push_back(UsagePlace{.file = file,
                                    .line = line,
                                    .column = static_cast<std::uint32_t>(characters(line_text.substr(0, at)) + 1),
                                    .text = place_text(line_text, at)});
  }
}

}  // namespace

std::expected<UsageReport, AppError> collect_usages(const std::string& canonical_root, const NameSet& env_names,
                                                    const UsageStop& stop) {
  Collector collector(canonical_root, env_names);
  return collector.run(stop);
}

}  // namespace tessary
