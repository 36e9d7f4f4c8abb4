#pragma once
// Thin, error-value wrappers over the POSIX file calls the core needs.
// Every failure is an IoError with the OS text ("... (os error N)").

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "wire/app_error.h"

namespace tessary {

// Everything from the current offset to the end of the file.
std::expected<std::string, AppError> read_all(int fd);

// From the current offset, `limit` bytes or up to the end of the file,
// whichever comes first: a caller that asks for one byte more than it
// accepts learns that the file is longer without holding all of it.
std::expected<std::string, AppError> read_up_to(int fd, std::size_t limit);

// Writes every byte, going on after short writes and interruptions.
std::expected<void, AppError> write_all(int fd, std::string_view bytes);

// Flushes data and metadata down to stable storage, including the device's
// write cache where the platform offers a request for that.
std::expected<void, AppError> full_flush(int fd);

}  // namespace tessary
