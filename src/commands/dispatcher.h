#pragma once
// The command layer shared by both hosts. A host hands every page message to
// dispatch() and relays the one answer it gets back.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "guard/app_state.h"
#include "commands/value_clipboard.h"
#include "history/history_store.h"
#include "watch/file_watch.h"

namespace tessary {

// One answer: `ok` selects the page's success or failure path; `json` is the
// value serialised as JSON text (the result record, null, an AppError object,
// or a bare JSON string for a call that failed before its command ran).
struct Answer {
  bool ok = false;
  std::string json;
};

using Reply = std::function<void(Answer)>;

// What runs where, and in what order answers come:
// - read_env_file, read_env_files, write_env_file, watch_files and
//   remove_leftover_temps run on one file worker,
//   one at a time in the order dispatch() was called; their answers come in
//   that order, from that thread. No two of them ever overlap.
// - scan_env_files and git_status each run on a thread of their own, beside
//   the file commands and each other; each answers when it ends.
// - copy_value (the desktop clipboard belongs to the window's thread, which
//   is the one that dispatches in the app), cancel_scan, and every message that is not a call (bad JSON, unknown
//   command, a bad argument) are answered at once, on the caller's thread,
//   before dispatch() returns.
// So a host only relays: it may call dispatch() from any thread, any number
// of times at once, and must be ready for a reply on any thread.
class Dispatcher {
 public:
  // With a `watch`, watch_files says which files it watches, and saves are
  // bracketed as the app's own changes. The watch outlives the dispatcher.
  // `git_lookup`: the git lookup helper that git_status runs (see
  // locate_git_lookup; empty: git_status fails with an IoError).
  // `history`: where saves keep earlier contents and the history commands
  // look (it outlives the dispatcher; none: those fail).
  explicit Dispatcher(AppState& state, FileWatch* watch = nullptr, std::string git_lookup = {},
                      HistoryStore* history = nullptr, ValueClipboard* clipboard = nullptr);
  // Asks running scans to stop, kills running git lookups (answered with an
  // IoError), runs the file commands still queued, and waits for every
  // thread; their replies still run.
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // `message` is a JSON object: {"cmd": name, ...argument fields}. `reply` is
  // called exactly once, on the thread said above. Never throws: an
  // exception inside a command is answered as an IoError.
  void dispatch(std::string_view message, Reply reply) noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessary
