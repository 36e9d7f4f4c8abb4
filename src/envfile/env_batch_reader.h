#pragma once
// The body of read_env_files: many files read in one call, for the page's
// index of every env file of the scan.

#include <cstdint>
#include <string>
#include <vector>

#include "guard/app_state.h"
#include "wire/env_read_entry.h"

namespace tessary {

// The most file bytes one call reads: the answer (the texts, then their JSON
// text) takes a few times the files' size in memory, so a tree of unusually
// large files is read over several calls, not at once.
inline constexpr std::uint64_t kMaxBatchReadBytes = std::uint64_t{256} << 20;

// One entry per path, in the order given (a path given twice is read
// twice), each naming its path exactly as given. Each path goes through the
// guard and the checks of the read exactly as read_env_file's does: a path
// the guard refuses gets the guard's error (InvalidRootPath, PathNotAllowed,
// IoError) and a file that cannot be read gets the reader's, for that entry
// alone. A file read is answered as EnvFileText: its file record and content
// hash as read_env_file gives them, and the text of its lines in place of
// the line records (leftover copies beside it are not counted).
// Once the files read hold `budget` bytes or more, every later path that the
// guard admits is answered with an IoError saying the call's limit was
// reached, unread; the page reads those in a later call.
// Thread: any; the guard takes AppState's locks, nothing else is shared.
// Cost: per path one guard resolution and one whole-file read; every
// text is held until the call returns.
std::vector<EnvReadEntry> read_env_files(AppState& state, const std::vector<std::string>& paths,
                                         std::uint64_t budget = kMaxBatchReadBytes);

}  // namespace tessary
