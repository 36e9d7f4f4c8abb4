#pragma once
// The names in a folder, for the history's own folders and for the copies
// that earlier saves left beside a file.

#include <expected>
#include <string>
#include <vector>

#include "wire/app_error.h"

namespace tessary {

// Every entry name of the folder `folder` (a handle, left where it is), "."
// and ".." aside, sorted. Errors: IoError with the OS text.
std::expected<std::vector<std::string>, AppError> folder_names(int folder);

}  // namespace tessary
