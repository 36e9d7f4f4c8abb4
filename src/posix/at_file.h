#pragma once
// Error-value wrappers over the calls that work relative to a folder handle
// (open_folder_no_links): a name given to them is one entry of that folder,
// never a path to follow. Every failure is an IoError with the OS text.

#include <sys/stat.h>

#include <expected>
#include <string>

#include "posix/unique_fd.h"
#include "wire/app_error.h"

namespace tessary {

// openat(2) of `name` in `dir`, close-on-exec added, repeated when
// interrupted by a signal.
std::expected<UniqueFd, AppError> open_at(int dir, const std::string& name, int flags, unsigned mode = 0);

// renameat(2) of `from` onto `to`, both in `dir`: atomic, replacing `to`.
std::expected<void, AppError> rename_at(int dir, const std::string& from, const std::string& to);

// unlinkat(2) of the file `name` in `dir`.
std::expected<void, AppError> unlink_at(int dir, const std::string& name);

// Status of `name` in `dir` itself: a link is described, not followed.
std::expected<struct stat, AppError> status_at(int dir, const std::string& name);

// fstat(2) of an open handle.
std::expected<struct stat, AppError> status_of(int fd);

// The whole content of the regular file `name` in `dir`: a link is not
// followed, and anything but a regular file (a FIFO put there, say) fails
// as "not a regular file" without being read.
std::expected<std::string, AppError> read_regular_at(int dir, const std::string& name);

}  // namespace tessary
