#pragma once
#include <expected>
#include <string>

#include "wire/app_error.h"

namespace tessary {

// The current local date and time as "%Y%m%d%H%M%S" (14 digits), the stamp
// in the names of backups and temporary files. Reads the clock on each call.
std::expected<std::string, AppError> local_stamp();

}  // namespace tessary
