/*
 * Turns the arguments into one action plus the automation flag, and builds the texts for the two
 * printing actions. The loop only records what it saw and the action is chosen afterwards, so the
 * order of known switches does not matter.
 */
#include "shell/command_line.h"

#include "shell/app_config.h"

namespace tessary::shell {

std::expected<CommandLine, std::string> parse_command_line(std::span<const char* const> args) {
  CommandLine line;
  bool version = false;
  bool help = false;
  // Read every argument before acting on any, so a mistyped switch beside
  // --help is reported rather than ignored.
  for (const char* arg : args) {
    const std::string_view text(arg);
    if (text == "--automation") {
      line.automation = true;
    } else if (text == "--version") {
      version = true;
    } else if (text == "--help") {
      help = true;
    } else {
      return std::unexpected("unknown argument '" + std::string(text) + "'");
    }
  }
  // For example, "--version --help" sets both flags and ends in show_help. The automation flag
  // stays set beside any action.
  if (help) {
    line.action = Action::show_help;
  } else if (version) {
    line.action = Action::show_version;
  }
  return line;
}

std::string version_text() { return std::string(kIdentity.program_name) + " " + std::string(kIdentity.version); }

std::string help_text() {
  return std::string(kUsage) +
         "\n"
         "Opens the Tessary window: find, review and edit the .env files of your projects.\n"
         "\n"
         "  --automation  let WebKitWebDriver drive the window (for end-to-end tests)\n"
         "  --version     print the version and exit\n"
         "  --help        print this help and exit\n";
}

}  // namespace tessary::shell
