#pragma once
// Temporary files that a save of ours left beside its target when it was
// interrupted (killed, power cut) between making the copy and renaming it
// over the file: each holds a whole copy of what was being saved, secrets
// included, so the page says they are there and may take them away.

#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "guard/app_state.h"
#include "wire/app_error.h"

namespace tessary {

// The name a save gives its copy of `target_name`, made at `stamp` (the local
// time, 14 digits); a taken name gets "-1", "-2", ... appended.
std::string temp_name_of(std::string_view target_name, std::string_view stamp);

// True for a name our saves give their copy of `target_name`:
// "." + target_name + ".tmp-" + 14 digits, maybe followed by "-1" ... "-9999".
bool is_temp_name_of(std::string_view name, std::string_view target_name);

// The names in `folder` (a handle) that are leftovers of saves of
// `target_name`: our name, a regular file with one link, mode 0600 (as a
// copy is while it is written) or the target's permission bits (as it is
// once whole, or those bits with the group's and others' cleared when the
// target's group could not be kept), owned by this process's user or, when
// that is root, by the target's owner (whom a save by root gives its copy).
// Whatever else bears such a name is someone else's and is left out. Sorted;
// empty when the folder cannot be listed.
std::vector<std::string> leftover_temps(int folder, std::string_view target_name, const struct stat& target);

// Removes the leftovers of the file at `path` (through the guard, like a
// read); answers how many were removed. The first failure to remove one is
// the answer, after trying the rest.
std::expected<std::uint32_t, AppError> remove_leftover_temps(AppState& state, std::string_view path);

}  // namespace tessary
