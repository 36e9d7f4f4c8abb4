#pragma once
// Saves of the app's own, bracketed for the watch: the page is told of
// changes other programs make, never of the ones it asked for.

#include <expected>
#include <optional>
#include <string>

#include "guard/app_state.h"
#include "history/history_store.h"
#include "watch/file_watch.h"
#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// write_env_file, with `watch` (when there is one) told that the change to
// `path` is the app's own from before the write until after it, so the
// events it raises notify nothing; the outcome is write_env_file's. With
// options.keep_history the replaced content goes to `history` first
// (history_keeper).
// Thread: the file worker.
std::expected<void, AppError> write_as_own_change(AppState& state, FileWatch* watch, HistoryStore* history,
                                                  const std::string& path,
                                                  const std::string& content, const WriteOptions& options,
                                                  const std::optional<std::string>& expected_hash);

}  // namespace tessary
