#pragma once
// Opening a folder as the base of later *at calls, without following any
// symbolic link on the way: whatever a check approved by its canonical path
// is what the handle reaches, even when a folder on that path is swapped for
// a link afterwards.

#include <expected>
#include <string_view>

#include "posix/unique_fd.h"
#include "wire/app_error.h"

namespace tessary {

// How open_folder_no_links resolves the path.
enum class NoLinkResolve {
  // openat2 with RESOLVE_NO_SYMLINKS; where the kernel lacks openat2
  // (ENOSYS), the walk below.
  kernel,
  // From "/", each component opened with O_NOFOLLOW | O_DIRECTORY relative to
  // the one before. Chosen by tests to exercise the fallback.
  walk,
};

// A read-only O_DIRECTORY handle (close-on-exec) on the folder at `absolute`.
// Errors, as IoError with the OS text: EINVAL's for a path that is not
// absolute or holds a NUL byte; ELOOP's when any component, the last
// included, is a symbolic link; otherwise the failing open's own (ENOENT,
// ENOTDIR, EACCES, ...). Costs one system call, or one per component.
std::expected<UniqueFd, AppError> open_folder_no_links(std::string_view absolute,
                                                       NoLinkResolve how = NoLinkResolve::kernel);

}  // namespace tessary
