#pragma once
// The fix for an env file git does not ignore: a pattern line appended to
// the .gitignore in the file's folder. The only file outside the scan's env
// files (and the history) that the core writes, and only inside a
// repository that holds a scanned env file.

#include <expected>
#include <string>
#include <string_view>

#include "guard/app_state.h"
#include "wire/app_error.h"

namespace tessary {

struct GitignoreAppend {
  std::string path;    // the .gitignore's path (raw bytes)
  bool added = false;  // false when the line was there already
};

// Appends `pattern` as a line to the .gitignore beside the env file at
// `env_path` (through the guard, as a read: a file of the last scan that
// exists). An existing file that does not end in a line feed gets one
// first; an absent one is made (0644). Written as a save writes: a fresh
// temporary file, flushed, renamed into place (an absent one is put in
// place only while the name is still free), then the folder flushed.
// Errors: the guard's; IoError InvalidName for an empty pattern or one that
// holds a line break or NUL; NotInRepository when neither the folder nor
// any folder above it holds a ".git"; the writer's (ReadOnly for a
// .gitignore that is read-only, a link, "not a regular file").
std::expected<GitignoreAppend, AppError> append_to_gitignore(AppState& state, std::string_view env_path,
                                                             std::string_view pattern);

}  // namespace tessary
