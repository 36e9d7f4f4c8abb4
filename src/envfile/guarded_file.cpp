#include "envfile/guarded_file.h"

#include <fcntl.h>

#include <cerrno>

#include "posix/at_file.h"
#include "posix/path_split.h"

namespace tessary {

std::expected<GuardedFile, AppError> open_guarded_file(std::string_view canonical, NoLinkResolve how) {
  const PathParts parts = split_path(canonical);
  // A canonical path of a file always has a folder and a name; anything else
  // cannot be opened as one.
  if (parts.folder.empty() || parts.name.empty()) return std::unexpected(AppError::from_errno(EINVAL));

  GuardedFile guarded;
  auto folder = open_folder_no_links(parts.folder, how);
  if (!folder) return std::unexpected(folder.error());
  guarded.folder = std::move(*folder);
  guarded.name = std::string(parts.name);

  auto file = open_at(guarded.folder.get(), guarded.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!file) return std::unexpected(file.error());
  guarded.file = std::move(*file);
  auto status = status_of(guarded.file.get());
  if (!status) return std::unexpected(status.error());
  if (!S_ISREG(status->st_mode)) return std::unexpected(AppError::io("not a regular file", AppError::Reason::NotRegularFile));
  guarded.status = *status;
  return guarded;
}

}  // namespace tessary
