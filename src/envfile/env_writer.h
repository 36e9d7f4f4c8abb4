#pragma once
#include <expected>
#include <string_view>

#include "guard/app_state.h"
#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// The body of write_env_file: guard; when asked, a backup copy (bytes and
// permission bits) at "." + name + ".backup-" + stamp, or at the first free
// "-1", "-2", ... after it; the content into "." + name + ".tmp-" + stamp
// with the target's permission bits; full flush; rename over `path`; flush of
// the folder. Names are formed beside `path` exactly as sent. Nothing at the
// backup or temp names is followed through a link.
// Errors: the guard's own, unchanged, with nothing made; otherwise IoError
// with the OS text. The target is untouched by every failure before the
// rename; a failure to flush the folder after it is still reported, since the
// save is then not known to survive a power cut.
std::expected<void, AppError> write_env_file(AppState& state, std::string_view path,
                                             std::string_view content, const WriteOptions& options);

}  // namespace tessary
