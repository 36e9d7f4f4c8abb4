// The desktop app's entry: the core, then the window shell and its event
// loop.

#include <iostream>
#include <span>

#include <sys/prctl.h>

#include "commands/core_service.h"
#include "shell/command_line.h"
#include "shell/gtk/clipboard_port.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  // The process holds the contents of the user's env files: keep it out of
  // core dumps and closed to debuggers of the same user, before any is read.
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
    std::cerr << "tessary: fatal: cannot mark the process non-dumpable\n";
    return 1;
  }
  using namespace tessary;
  const auto command_line = shell::parse_command_line(std::span<const char* const>(argv + 1, argv + argc));
  if (!command_line) {
    std::cerr << "tessary: " << command_line.error() << '\n' << shell::kUsage << '\n';
    return 2;
  }
  // Both answer without touching the display, so they work anywhere.
  switch (command_line->action) {
    case shell::Action::show_version:
      std::cout << shell::version_text() << '\n';
      return 0;
    case shell::Action::show_help:
      std::cout << shell::help_text();
      return 0;
    case shell::Action::open_window:
      break;
  }

  CoreService core;
  {
    auto window_shell = shell::start_shell(core.dispatcher(), core.notices(), {.automation = command_line->automation});
    if (!window_shell) {
      std::cerr << "tessary: fatal: cannot start the window shell: " << window_shell.error() << '\n';
      return 1;
    }
    // The desktop clipboard for copy_value, on the window's thread, for as
    // long as the window's loop runs its timers.
    shell::gtk::GtkClipboardPort clipboard;
    core.clipboard().attach(&clipboard);
    (*window_shell)->run();
    core.clipboard().attach(nullptr);
  }
  // The window is gone: end a scan still walking rather than wait for it.
  core.end_scans();
  return 0;
}
