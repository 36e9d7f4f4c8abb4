/*
 * Runs one env file write between the watch's begin and end calls for the same path, and hands
 * back the write's outcome unchanged.
 */
#include "commands/own_change.h"

#include "commands/history_commands.h"
#include "envfile/env_writer.h"

namespace tessary {

std::expected<void, AppError> write_as_own_change(AppState& state, FileWatch* watch, HistoryStore* history,
                                                  const std::string& path,
                                                  const std::string& content, const WriteOptions& options,
                                                  const std::optional<std::string>& expected_hash) {
  const KeepOldBytes keep = history_keeper(state, history, options.versions_kept);
  // With no watch there is nothing to bracket, so the write runs directly.
  if (!watch) return write_env_file(state, path, content, options, expected_hash, keep);
  watch->begin_own_change(path);
  std::expected<void, AppError> written;
  try {
    written = write_env_file(state, path, content, options, expected_hash, keep);
  } catch (...) {
    // Ended all the same: a bracket left open would drop the file's outside
    // changes from then on.
    watch->end_own_change(path);
    throw;
  }
  // A write that fails by returning an error does not throw, so it reaches this call too and the
  // bracket closes.
  watch->end_own_change(path);
  return written;
}

}  // namespace tessary
