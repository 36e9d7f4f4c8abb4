#include "envfile/env_writer.h"

#include <sys/stat.h>

#include <cerrno>

#include "envfile/content_hash.h"
#include "envfile/file_access.h"
#include "envfile/guarded_file.h"
#include "envfile/leftover_temps.h"
#include "envfile/local_stamp.h"
#include "envfile/made_file.h"
#include "envfile/read_only.h"
#include "guard/path_guard.h"
#include "posix/at_file.h"
#include "posix/file_io.h"
#include "posix/path_split.h"

namespace tessary {
namespace {

using Result = std::expected<void, AppError>;

// Makes a new file at `base` (or its first free numbered name) holding
// `bytes`, flushed, with the target's access. The bytes go in while the
// file is still 0600 and this process's own; only the whole copy gets the
// target's owner, attributes and bits. A save cut short leaves either a
// private copy or one with the target's bits, and leftover_temps knows both.
// On failure the partly made file is removed; on success the caller decides.
std::expected<MadeFile, AppError> make_copy(const GuardedFile& target, const std::string& base,
                                            std::string_view bytes) {
  auto made = create_fresh_file(target.folder.get(), base);
  if (!made) return std::unexpected(made.error());
  if (auto written = write_all(made->fd(), bytes); !written) return std::unexpected(written.error());
  if (auto access = copy_access(target.file.get(), target.status, made->fd()); !access) {
    return std::unexpected(access.error());
  }
  // After the access, so that one flush makes the bytes and the owner and
  // bits durable together: the file the rename puts in place never comes
  // back from a power cut as root's, or as 0600.
  if (auto flushed = full_flush(made->fd()); !flushed) return std::unexpected(flushed.error());
  return made;
}

// The backup is the only copy of the old content once the rename is done,
// so it is flushed like the new content. It is kept only once the save is
// done: a save that fails leaves nothing behind.
std::expected<MadeFile, AppError> make_backup(const GuardedFile& target, std::string_view old_bytes) {
  auto stamp = local_stamp();
  if (!stamp) return std::unexpected(stamp.error());
  return make_copy(target, "." + target.name + ".backup-" + *stamp, old_bytes);
}


// A copy that cannot be made beside the target fails in its folder (one the
// user may not write in, say), not in the file: the error names the folder.
AppError in_folder_of(AppError error, std::string_view target) {
  return concerning(std::move(error), split_path(target).folder);
}

}  // namespace

Result write_env_file(AppState& state, std::string_view path, std::string_view content,
                      const WriteOptions& options, const std::optional<std::string>& expected_hash,
                      const KeepOldBytes& keep) {
  // A target that is gone, or whose folder is, stays the I/O error it is
  // (ENOENT): the page says the file no longer exists rather than that
  // another program changed it.
  auto canonical = ensure_allowed_path(state, path);
  if (!canonical) return std::unexpected(concerning(canonical.error(), path));
  auto written = write_guarded_env_file(*canonical, content, options, expected_hash, NoLinkResolve::kernel, keep);
  if (!written) return std::unexpected(concerning(written.error(), path));
  return written;
}

Result write_guarded_env_file(std::string_view canonical, std::string_view content, const WriteOptions& options,
                              const std::optional<std::string>& expected_hash, NoLinkResolve how,
                              const KeepOldBytes& keep) {
  auto target = open_guarded_file(canonical, how);
  if (!target) return std::unexpected(target.error());
  const int folder = target->folder.get();

  // The old bytes, read once through the opened file: what the page expects
  // to replace, and what a backup keeps.
  std::string old_bytes;
  if (expected_hash || options.create_backup || options.keep_history) {
    auto bytes = read_all(target->file.get());
    if (!bytes) return std::unexpected(bytes.error());
    old_bytes = std::move(*bytes);
  }
  if (expected_hash && content_hash(old_bytes) != *expected_hash) {
    return std::unexpected(AppError::file_changed());
  }
  // Replaced without a word, a file made read-only on purpose would lose
  // that protection unnoticed; the page asks, then passes the flag. In a
  // folder that cannot be written, the file could not be replaced anyway:
  // the folder is what the save below reports.
  if (!options.replace_read_only && is_read_only(folder, target->name, target->status) &&
      folder_is_writable(folder)) {
    return std::unexpected(AppError::io("the file is read-only", AppError::Reason::ReadOnly));
  }
  if (options.keep_history) {
    if (!keep) return std::unexpected(AppError::history_unavailable(AppError::io("no history here")));
    if (auto kept = keep(canonical, old_bytes); !kept) {
      return std::unexpected(AppError::history_unavailable(kept.error()));
    }
  }
  std::optional<MadeFile> backup;
  if (options.create_backup) {
    auto made = make_backup(*target, old_bytes);
    if (!made) return std::unexpected(in_folder_of(made.error(), canonical));
    backup.emplace(std::move(*made));
  }

  auto stamp = local_stamp();
  if (!stamp) return std::unexpected(stamp.error());
  auto temp = make_copy(*target, temp_name_of(target->name, *stamp), content);
  if (!temp) return std::unexpected(in_folder_of(temp.error(), canonical));

  // A link put at the target's name since it was opened would be replaced by
  // a regular file; the save stops instead.
  const auto now = status_at(folder, target->name);
  if (now && S_ISLNK(now->st_mode)) return std::unexpected(AppError::from_errno(ELOOP));
  if (auto renamed = rename_at(folder, temp->name(), target->name); !renamed) return renamed;
  temp->keep();
  if (backup) backup->keep();
  // Makes the rename itself durable: without this a power cut can bring the
  // old file back after the save was reported done.
  return full_flush(folder);
}

}  // namespace tessary
