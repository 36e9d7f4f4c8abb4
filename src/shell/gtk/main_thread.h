#pragma once
// The one way back to the GTK main thread, for answers produced elsewhere
// (a scan ends on its worker thread).

#include <functional>

namespace tessary::shell::gtk {

using MainTask = std::move_only_function<void()>;

// Runs `task` on the main thread: at once when called there while the main
// loop runs, queued on the main loop otherwise. Never runs it on the calling
// thread when that is another one, not even after the loop has stopped.
void run_on_main(MainTask task);

}  // namespace tessary::shell::gtk
