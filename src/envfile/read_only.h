#pragma once
// Whether a file is read-only for the user of this process: the page shows
// it beside the file's name, and a save asks before it replaces one.

#include <sys/stat.h>

#include <string>

namespace tessary {

// True when the file `name` in `folder` (a handle), of status `status`, has
// no owner write bit, or this process's effective user and groups may not
// write it (faccessat with AT_EACCESS, so root passes where the bits let
// the owner write). A file system mounted read-only counts as well.
bool is_read_only(int folder, const std::string& name, const struct stat& status);

// True when this process may make and replace files in `folder` (a handle).
bool folder_is_writable(int folder);

}  // namespace tessary
