#include "envfile/env_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // rename

#include "envfile/local_stamp.h"
#include "posix/path_split.h"
#include "posix/file_io.h"
#include "guard/path_guard.h"

namespace tessary {
namespace {

using Result = std::expected<void, AppError>;

// Backups and temporary files have predictable names in a folder that other
// users may write to, so nothing found at those names is ever followed or
// written through: a symbolic link there fails the save.
constexpr int kNoFollow = O_NOFOLLOW | O_NONBLOCK;

// Copies the target's bytes into a new file at "." + name + ".backup-" + stamp,
// or, when a backup of that second already exists, at the first free name
// with "-1", "-2", ... appended: an earlier backup is never overwritten.
Result make_backup(const std::string& target, const PathParts& parts, mode_t bits) {
  auto source = open_file(target, O_RDONLY | O_NONBLOCK);
  if (!source) return std::unexpected(source.error());
  auto stamp = local_stamp();
  if (!stamp) return std::unexpected(stamp.error());

  const std::string base = join_path(parts.folder, "." + std::string(parts.name) + ".backup-" + *stamp);
  UniqueFd backup;
  for (unsigned suffix = 0;; ++suffix) {
    const std::string candidate = suffix == 0 ? base : base + "-" + std::to_string(suffix);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | kNoFollow, 0600);
    if (fd >= 0) {
      backup = UniqueFd(fd);
      break;
    }
    if (errno != EEXIST || suffix == 9999) return std::unexpected(AppError::from_errno(errno));
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      return std::unexpected(AppError::from_errno(ELOOP));
    }
  }
  // The bits are set before any byte lands, so the copy is never more
  // readable than the file it was taken from.
  if (::fchmod(backup.get(), bits) != 0) return std::unexpected(AppError::from_errno(errno));
  auto bytes = read_all(source->get());
  if (!bytes) return std::unexpected(bytes.error());
  if (auto w = write_all(backup.get(), *bytes); !w) return w;
  // The backup is the only copy of the old content once the rename is done.
  return full_flush(backup.get());
}

// Opens "." + name + ".tmp-" + stamp for writing: a new file, or a leftover
// of a failed save in the same second, emptied. Anything else found there
// (a link of either kind, a FIFO, a folder) fails the save.
std::expected<UniqueFd, AppError> open_temp(const std::string& temp) {
  auto file = open_file(temp, O_WRONLY | O_CREAT | kNoFollow, 0666);
  if (!file) return file;
  struct stat st {};
  if (::fstat(file->get(), &st) != 0) return std::unexpected(AppError::from_errno(errno));
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return std::unexpected(AppError::from_errno(EEXIST));
  if (::ftruncate(file->get(), 0) != 0) return std::unexpected(AppError::from_errno(errno));
  return file;
}

// Makes the rename itself durable: without this a power cut can bring the
// old file back after the save was reported done.
Result flush_folder(std::string_view folder) {
  auto dir = open_file(folder.empty() ? std::string(".") : std::string(folder), O_RDONLY | O_DIRECTORY);
  if (!dir) return std::unexpected(dir.error());
  return full_flush(dir->get());
}

}  // namespace

Result write_env_file(AppState& state, std::string_view path, std::string_view content,
                      const WriteOptions& options) {
  if (auto allowed = ensure_allowed_path(state, path); !allowed) return allowed;
  const std::string target(path);
  const PathParts parts = split_path(path);

  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return std::unexpected(AppError::from_errno(errno));
  // A save never loosens who may read the file.
  const mode_t bits = st.st_mode & 0777;

  if (options.create_backup) {
    if (auto backup = make_backup(target, parts, bits); !backup) return backup;
  }

  auto stamp = local_stamp();
  if (!stamp) return std::unexpected(stamp.error());
  const std::string temp = join_path(parts.folder, "." + std::string(parts.name) + ".tmp-" + *stamp);
  auto file = open_temp(temp);
  if (!file) return std::unexpected(file.error());
  if (::fchmod(file->get(), bits) != 0) return std::unexpected(AppError::from_errno(errno));
  if (auto w = write_all(file->get(), content); !w) return w;
  if (auto f = full_flush(file->get()); !f) return f;
  if (::rename(temp.c_str(), target.c_str()) != 0) return std::unexpected(AppError::from_errno(errno));
  return flush_folder(parts.folder);
}

}  // namespace tessary
