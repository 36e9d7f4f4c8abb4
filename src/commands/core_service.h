#pragma once
// The core as a host runs it: the scan's state, the notices for the page,
// the watch on the files the page shows, and the dispatcher, put together
// once for both hosts (the app's window, the devhost).

#include <string>

#include "commands/dispatcher.h"
#include "commands/notice_board.h"
#include "gitquery/git_lookup_helper.h"
#include "guard/app_state.h"
#include "commands/value_clipboard.h"
#include "history/history_store.h"
#include "watch/file_watch.h"

namespace tessary {

// Shutdown, in this order:
// 1. the host calls end_scans() once it takes no more messages (the window
//    is gone, a stop signal came), so that a scan still walking ends at its
//    next item instead of being waited for;
// 2. the host lets go of the dispatcher and detaches from the notices;
// 3. the destructor: the dispatcher goes (git lookups still running are
//    killed, the file commands still queued run, every thread is joined,
//    their replies still run), then the watch (its thread joined, so nothing
//    posts any more), then the notice board, then the state.
class CoreService {
 public:
  // Starts the file worker and the watch thread. `git_lookup`: the helper
  // that git_status runs (by default the one that came with this program).
  // Throws std::system_error when a thread cannot be started.
  // `history_folder`: where saves keep earlier contents (by default the
  // user's data folder, default_history_folder()).
  explicit CoreService(std::string git_lookup = locate_git_lookup(),
                       std::string history_folder = default_history_folder());
  CoreService(const CoreService&) = delete;
  CoreService& operator=(const CoreService&) = delete;

  // Every page message goes here.
  Dispatcher& dispatcher() { return dispatcher_; }
  // A fileChanged notice whenever another program changes a file the page
  // watches; delivered to whatever the host attaches.
  NoticeBoard& notices() { return notices_; }
  // Where the host attaches its desktop clipboard (the app's window does;
  // the devhost has none, so copy_value fails there).
  ValueClipboard& clipboard() { return clipboard_; }

  // Asks a running scan to stop at its next walked item (it answers
  // ScanCanceled). Any thread; cannot fail.
  void end_scans() noexcept;

 private:
  // Declared in the order they are needed, so destroyed in the shutdown
  // order above.
  AppState state_;
  HistoryStore history_;
  ValueClipboard clipboard_;
  NoticeBoard notices_;
  FileWatch watch_;
  Dispatcher dispatcher_;
};

}  // namespace tessary
