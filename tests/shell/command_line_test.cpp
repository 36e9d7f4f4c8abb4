#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessary::shell {
namespace {

std::expected<CommandLine, std::string> parse(std::vector<const char*> args) { return parse_command_line(args); }

TEST(CommandLine, TakesNothingOrTheAutomationSwitch) {
  EXPECT_FALSE(parse({}).value().automation);
  EXPECT_TRUE(parse({"--automation"}).value().automation);
}

TEST(CommandLine, RefusesAnythingElseByName) {
  const std::vector<std::vector<const char*>> cases = {
      {"--automation=1"}, {"-automation"}, {"--Automation"}, {"--automation", "--display=:1"}, {"/some/folder"}, {""}};
  for (const auto& args : cases) {
    const auto line = parse(args);
    ASSERT_FALSE(line.has_value()) << args.back();
    EXPECT_EQ(line.error(), std::string("unknown argument '") + args.back() + "'");
  }
}

}  // namespace
}  // namespace tessary::shell
