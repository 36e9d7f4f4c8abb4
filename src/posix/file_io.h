#pragma once
// Thin, error-value wrappers over the POSIX file calls the core needs.
// Every failure is an IoError with the OS text ("... (os error N)").

#include <expected>
#include <string>
#include <string_view>

#include "posix/unique_fd.h"
#include "wire/app_error.h"

namespace tessary {

// open(2), repeated when interrupted by a signal.
std::expected<UniqueFd, AppError> open_file(const std::string& path, int flags, unsigned mode = 0);

// Everything from the current offset to the end of the file.
std::expected<std::string, AppError> read_all(int fd);

// Writes every byte, going on after short writes and interruptions.
std::expected<void, AppError> write_all(int fd, std::string_view bytes);

// Flushes data and metadata down to stable storage, including the device's
// write cache where the platform offers a request for that.
std::expected<void, AppError> full_flush(int fd);

}  // namespace tessary
