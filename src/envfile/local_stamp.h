#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "wire/app_error.h"

namespace tessary {

// The current local date and time as "%Y%m%d%H%M%S" (14 digits), the stamp
// in the names of backups and temporary files. Reads the clock on each call.
std::expected<std::string, AppError> local_stamp();

// Whether `rest` is what follows a file's fixed prefix in the name of a copy
// made beside it: a stamp, alone or with the free-name counter the writer
// adds when the name is taken ("-1" to "-9999", no leading zero).
bool is_stamp_suffix(std::string_view rest);

}  // namespace tessary
