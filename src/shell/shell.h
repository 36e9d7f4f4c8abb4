#pragma once
// The window shell: the one window with the page in a web view, the bridge
// from the page to the dispatcher, and the native folder picker. Each
// platform's backend sits behind this interface (GTK + WebKitGTK on Linux).

#include <expected>
#include <memory>
#include <string>

#include "commands/dispatcher.h"
#include "commands/notice_board.h"

namespace tessary::shell {

struct ShellOptions {
  // Let a WebDriver client drive the web view; off for people.
  bool automation = false;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the event loop until the window is closed.
  virtual void run() = 0;
};

// Opens the display, creates the main window and starts loading the page;
// every page message goes to `dispatcher`, and every notice posted to
// `notices` reaches the page as a "tessary:bridge-notice" event whose detail
// is the notice's JSON text. Both must outlive the shell. The error text says
// why the shell cannot start (no display, say).
std::expected<std::unique_ptr<Shell>, std::string> start_shell(Dispatcher& dispatcher, NoticeBoard& notices,
                                                               const ShellOptions& options);

}  // namespace tessary::shell
