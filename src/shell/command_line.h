#pragma once
// The app's command line: the end-to-end tests' switch, and the usual
// --version and --help.

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace tessary::shell {

// What the program does once its arguments are read.
enum class Action {
  open_window,   // the app itself
  show_version,  // print version_text() and exit 0
  show_help,     // print help_text() and exit 0
};

struct CommandLine {
  Action action = Action::open_window;
  // Let a WebDriver client drive the app's own web view.
  bool automation = false;
};

// Printed after a refused argument, on stderr.
inline constexpr std::string_view kUsage = "usage: tessary [--automation] [--version] [--help]";

// Parses the arguments after the program name. Every argument must be one of
// "--automation", "--version", "--help", spelled exactly; the error text names
// the first one that is not. When every argument is known, --help wins over
// --version, and either wins over opening the window.
std::expected<CommandLine, std::string> parse_command_line(std::span<const char* const> args);

// "tessary VERSION", VERSION being the project's version.
std::string version_text();

// The usage line, what the program does, and one line on each switch.
std::string help_text();

}  // namespace tessary::shell
