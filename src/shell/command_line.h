#pragma once
// The app's command line: one switch, for end-to-end tests only.

#include <expected>
#include <span>
#include <string>

namespace tessary::shell {

struct CommandLine {
  // Let a WebDriver client drive the app's own web view.
  bool automation = false;
};

inline constexpr std::string_view kUsage = "usage: tessary [--automation]";

// Parses the arguments after the program name; an error text names the
// first argument that is not "--automation".
std::expected<CommandLine, std::string> parse_command_line(std::span<const char* const> args);

}  // namespace tessary::shell
