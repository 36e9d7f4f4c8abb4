#include "shell/command_line.h"

#include <string_view>

namespace tessary::shell {

std::expected<CommandLine, std::string> parse_command_line(std::span<const char* const> args) {
  CommandLine line;
  for (const char* arg : args) {
    if (std::string_view(arg) == "--automation") {
      line.automation = true;
    } else {
      return std::unexpected("unknown argument '" + std::string(arg) + "'");
    }
  }
  return line;
}

}  // namespace tessary::shell
