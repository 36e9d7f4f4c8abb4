#include "scanner/env_collector.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "guard/path_id.h"
#include "posix/file_time.h"
#include "scanner/env_name.h"
#include "wire/path_text.h"

namespace tessary {
namespace {

AppError walk_error(std::string_view path, int error) {
  AppError failure = AppError::from_errno(error, std::string(path));
  failure.message = "IO error for operation on " + lossy_utf8(path) + ": " + failure.message;
  return failure;
}

// Failures that say nothing about the folder at hand but about the process:
// passing over folders because of them would report a tree with holes that
// a moment later would not be there.
bool ends_the_walk(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// The folder holding `path`, whose last `name_len` bytes are the entry's own
// name; "/" for an entry directly below the file-system root.
std::string_view parent_of(std::string_view path, std::size_t name_len) {
  std::string_view parent = path.substr(0, path.size() - name_len);
  while (parent.size() > 1 && parent.ends_with('/')) parent.remove_suffix(1);
  return parent;
}

// The folder holding the entry at `path` (a walk error gives no name).
std::string_view parent_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return parent_of(path, path.size() - (slash == std::string_view::npos ? 0 : slash + 1));
}

// Length and modification time, following links, looked up by name inside
// the walked folder so that the length of the full path does not matter.
// Fails with an errno.
std::expected<struct stat, int> file_metadata(DirWalker& walker, const WalkItem& item) {
  struct stat st {};
  int rc = 0;
  if (item.depth == 0) {
    rc = stat(std::string(item.path).c_str(), &st);
  } else {
    const auto dir_fd = walker.parent_fd();
    if (!dir_fd) return std::unexpected(dir_fd.error());
    rc = fstatat(*dir_fd, std::string(item.name).c_str(), &st, 0);
  }
  if (rc != 0) return std::unexpected(errno);
  return st;
}

}  // namespace

std::expected<CollectedEnvFiles, AppError> collect_env_files(const std::string& canonical_root,
                                                             const std::atomic<bool>& cancel,
                                                             std::size_t max_open_folders) {
  CollectedEnvFiles found;
  DirWalker walker(canonical_root, &is_ignored_dir, max_open_folders);
  while (const WalkItem* item = walker.next()) {
    if (cancel.load(std::memory_order_acquire)) return std::unexpected(AppError::scan_canceled());
    if (item->error != 0) {
      const bool root_unseen = item->depth == 0 && item->failure == WalkFailure::Entry;
      if (root_unseen || ends_the_walk(item->error)) return std::unexpected(walk_error(item->path, item->error));
      if (item->error == ENOENT) continue;  // gone since its folder was listed
      found.skipped.note(item->failure == WalkFailure::Folder ? item->path : parent_of(item->path));
      continue;
    }
    if (const ProjectFileSet bit = project_file_bit(item->kind, item->name); bit != 0) {
      found.project_files[std::string(parent_of(item->path, item->name.size()))] |= bit;
      continue;  // no project file name is an env file name
    }
    if (item->kind != EntryKind::RegularFile || !is_env_file_name(item->name)) continue;

    const std::string_view folder = parent_of(item->path, item->name.size());
    const auto metadata = file_metadata(walker, *item);
    if (!metadata) {
      // A root that is itself the file has no folder in the walk to pass over.
      if (item->depth == 0 || ends_the_walk(metadata.error())) {
        return std::unexpected(AppError::from_errno(metadata.error()));
      }
      if (metadata.error() != ENOENT) found.skipped.note(folder);
      continue;
    }
    const std::string path(item->path);
    found.folders[std::string(folder)].push_back(EnvFileRef{
        .id = hash_path(path),
        .absolute_path = lossy_utf8(path),
        .file_name = lossy_utf8(item->name),
        .folder_path = lossy_utf8(folder),
        .size = static_cast<std::uint64_t>(metadata->st_size),
        .modified_at = millis_since_epoch(metadata->st_mtim),
    });
    found.paths.insert(path);
  }
  return found;
}

}  // namespace tessary
