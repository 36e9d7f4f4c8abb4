#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "wire/app_error.h"

namespace tessary {

// The canonical form of `path` (raw bytes): absolute, every link followed, no
// "." or ".." left; the path must exist. Fails with the OS error as IoError,
// and with EINVAL's text for a path holding a NUL byte, which can name
// nothing (as a C string it would quietly name a shorter path).
std::expected<std::string, AppError> real_path(std::string_view path);

}  // namespace tessary
