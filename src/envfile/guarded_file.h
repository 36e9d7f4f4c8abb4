#pragma once
// The file a guarded read or write works on, reached from the canonical path
// the guard checked without following any link: its folder as a handle, its
// name in that folder, and the file itself opened once. Every later step of
// the command (reading, hashing, backup, temporary file, rename, folder
// flush) goes through these handles, so a folder or the file swapped for a
// link after the check sends nothing elsewhere.

#include <sys/stat.h>

#include <expected>
#include <string>
#include <string_view>

#include "posix/folder_handle.h"
#include "posix/unique_fd.h"
#include "wire/app_error.h"

namespace tessary {

struct GuardedFile {
  UniqueFd folder;     // the canonical parent folder, for *at calls
  std::string name;    // the file's entry in `folder`
  UniqueFd file;       // the file, opened read-only at offset 0
  struct stat status;  // taken right after the open: a regular file
};

// Opens the parent of `canonical` (what ensure_allowed_path handed back)
// without following links, `how` as open_folder_no_links resolves, then the
// file in it with O_NOFOLLOW (and O_NONBLOCK, so a FIFO put in its place
// cannot hang the command).
// Errors, as IoError: the folder's open (ELOOP's text for a link in any
// component); the file's open (ELOOP's text when it is a link); "not a
// regular file" for anything else found at the name (folder, FIFO, socket,
// device).
std::expected<GuardedFile, AppError> open_guarded_file(std::string_view canonical,
                                                       NoLinkResolve how = NoLinkResolve::kernel);

}  // namespace tessary
