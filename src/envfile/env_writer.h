#pragma once
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "guard/app_state.h"
#include "posix/folder_handle.h"
#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// Where a save with keep_history hands the bytes it is about to replace
// (with the target's canonical path), before anything is made: a failure
// stops the save, which then fails with AppError::history_unavailable.
using KeepOldBytes = std::function<std::expected<void, AppError>(std::string_view canonical,
                                                                 std::string_view old_bytes)>;

// The body of write_env_file: the guard, then write_guarded_env_file on the
// canonical path it hands back. Errors: the guard's own, with nothing made
// (a target that is gone, or whose folder is, is ENOENT's IoError); then
// write_guarded_env_file's. An IoError carries `path` as given.
std::expected<void, AppError> write_env_file(AppState& state, std::string_view path,
                                             std::string_view content, const WriteOptions& options,
                                             const std::optional<std::string>& expected_hash = std::nullopt,
                                             const KeepOldBytes& keep = {});

// Replaces the content of the file at `canonical` (what ensure_allowed_path
// handed back; a save through an alias writes the file it names and leaves
// the alias a link), every step through open_guarded_file's handles:
// 0. with `expected_hash` (a content_hash), the target's current bytes are
//    hashed first: FileChanged when they differ, and nothing at all is made;
// 0'. a read-only file (is_read_only) is refused with an IoError of reason
//    ReadOnly unless options.replace_read_only; replaced, it keeps its mode;
// 0''. with options.keep_history, the old bytes go to `keep` (none given, or
//    its failure: HistoryUnavailable, and nothing is made);
// 1. when asked, a backup of the old bytes at "." + name + ".backup-" +
//    stamp, or at its first free "-1", "-2", ...;
// 2. the content into a fresh "." + name + ".tmp-" + stamp (or its first
//    free numbered name), flushed;
// 3. rename over the target, then a flush of the folder.
// Both files are created exclusively with mode 0600, written while they are
// private, and get the target's access (copy_access) once their content is
// in, before the flush that precedes the rename; the name is the canonical
// one, in the canonical folder. A save killed before the rename thus leaves
// a temporary file that is 0600 or has the target's access, never more. A
// failure before the rename removes both files, so a failed save leaves
// neither a copy of the new content nor a backup; once the rename is done
// the backup stays.
// Errors, as IoError, in check order: open_guarded_file's (a link in any
// component, "not a regular file"); create_fresh_file's (ELOOP's text when a
// link was planted at one of the names); the OS text of the failing step;
// ELOOP's when a link replaced the target before the rename. The target is
// untouched by every failure before the rename; a failure to flush the
// folder after it is still reported, since the save is then not known to
// survive a power cut. Runs on the caller's thread; holds no lock.
std::expected<void, AppError> write_guarded_env_file(std::string_view canonical, std::string_view content,
                                                     const WriteOptions& options,
                                                     const std::optional<std::string>& expected_hash = std::nullopt,
                                                     NoLinkResolve how = NoLinkResolve::kernel,
                                                     const KeepOldBytes& keep = {});

}  // namespace tessary
