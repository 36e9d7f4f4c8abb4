/*
 * Lists a folder through a second descriptor opened on it, reads that to its end, and sorts the
 * names so that the result does not depend on directory order.
 */
#include "history/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tessary {

std::expected<std::vector<std::string>, AppError> folder_names(int folder) {
  // A handle of its own: the listing moves its offset and closedir closes it.
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return std::unexpected(AppError::from_errno(errno));
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    // Saved first, since close may overwrite errno.
    const int err = errno;
    ::close(listing);
    return std::unexpected(AppError::from_errno(err));
  }
  std::vector<std::string> names;
  // readdir answers null both at the end and on failure; only errno tells them apart, so it is
  // zeroed before each call.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  if (err != 0) return std::unexpected(AppError::from_errno(err));
  std::ranges::sort(names);
  return names;
}

}  // namespace tessary
