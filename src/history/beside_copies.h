#pragma once
// Copies that saves made beside a file before the history existed:
// "." + the file's name + ".backup-" + a 14-digit local time stamp, or its
// first free "-1" ... "-9999". Lying in the project folder, they are picked
// up by git under the usual ignore rules; the page lists them and moves them
// into the history.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/app_error.h"

namespace tessary {

struct BesideCopy {
  std::string id;    // "beside-" + what follows ".backup-" in the name
  std::string name;  // its name in the file's folder
  std::int64_t modified_at = 0;  // ms since the epoch
  std::uint64_t size = 0;
  std::string content_hash;
  friend bool operator==(const BesideCopy&, const BesideCopy&) = default;
};

// True for a name that a save with a backup gave a copy of `target_name`.
bool is_beside_copy_name(std::string_view name, std::string_view target_name);

// The copy's name for an id that a listing gave; nullopt for anything else.
std::optional<std::string> beside_copy_name(std::string_view id, std::string_view target_name);

// The copies of `target_name` in `folder` (a handle): regular files of that
// name, oldest first (by name, which holds the stamp). A copy that cannot
// be read is left out. Errors: the folder's listing.
std::expected<std::vector<BesideCopy>, AppError> beside_copies(int folder, std::string_view target_name);

// The bytes of the copy `name` in `folder` (a regular file, not followed
// through a link).
std::expected<std::string, AppError> read_beside_copy(int folder, const std::string& name);

}  // namespace tessary
