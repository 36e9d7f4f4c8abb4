#pragma once
// The body of read_env_files: many files read in one call, for the page's
// index of every env file of the scan.

#include <cstdint>
#include <string>
#include <vector>

#include "guard/app_state.h"
#include "wire/env_read_entry.h"

namespace tessary {

// The most bytes of one call's answer, counted as its JSON text is written
// (a control byte of a file takes six there). While the answer is written,
// the texts not written yet and the answer are held together: with
// env_read_entries_json's consuming form, about this much plus a file.
inline constexpr std::uint64_t kMaxBatchReadBytes = std::uint64_t{256} << 20;

// One entry per path, in the order given (a path given twice is read
// twice), each naming its path exactly as given. Each path goes through the
// guard and the checks of the read exactly as read_env_file's does: a path
// the guard refuses gets the guard's error (InvalidRootPath, PathNotAllowed,
// IoError) and a file that cannot be read gets the reader's, for that entry
// alone. A file read is answered as EnvFileText: its file record and content
// hash as read_env_file gives them, and the text of its lines in place of
// the line records (leftover copies beside it are not counted).
// The answer's JSON text (env_read_entries_json) is at most `budget` bytes,
// as long as the entries of the paths not read fit in it. A file read is
// kept only while its entry fits beside those before it; otherwise it is
// answered unread with an IoError and
//   NotRead::alone  when an answer holding its entry alone would pass the
//                   budget: the page reads it on its own, or not at all;
//   NotRead::later  when it would fit in an answer of its own: it and every
//                   later path the guard admits (unread, unopened) are for
//                   a later call, where asked for alone it always fits.
// The entries of the paths after the last file kept (refusals, failures,
// files left unread) are written whatever the room left: when they pass the
// budget, the last files kept are left for later instead, so that a call
// may read none of its files and still answer within the budget.
// Thread: any; the guard takes AppState's locks, nothing else is shared.
// Cost: per path one guard resolution; per file read one whole-file read
// and one pass over its text to measure its entry (a file left unread is
// let go at once); the texts kept are held until the call returns.
std::vector<EnvReadEntry> read_env_files(AppState& state, const std::vector<std::string>& paths,
                                         std::uint64_t budget = kMaxBatchReadBytes);

}  // namespace tessary
