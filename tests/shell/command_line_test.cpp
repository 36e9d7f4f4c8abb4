/*
 * Runs argument lists through parse_command_line and checks the chosen action, the automation flag
 * or the error text. Accepted lists show that the flag and the action are independent, and that
 * help outranks version. Refused lists show that an unknown argument fails the whole line even
 * beside a valid switch.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessary::shell {
namespace {

// Lets a test pass a braced list; an empty one stands for a start without arguments.
std::expected<CommandLine, std::string> parse(std::vector<const char*> args) { return parse_command_line(args); }

TEST(CommandLine, KnownSwitchesPickTheAction) {
  struct Case {
    std::vector<const char*> args;
    Action action;
    bool automation;
  };
  const std::vector<Case> cases = {
      {{}, Action::open_window, false},
      {{"--automation"}, Action::open_window, true},
      {{"--version"}, Action::show_version, false},
      {{"--help"}, Action::show_help, false},
      // --help wins, whatever the order.
      {{"--version", "--help"}, Action::show_help, false},
      {{"--help", "--version"}, Action::show_help, false},
      {{"--automation", "--version"}, Action::show_version, true},
  };
  for (const auto& c : cases) {
    const auto line = parse(c.args);
    ASSERT_TRUE(line.has_value()) << c.args.size() << " arguments";
    EXPECT_EQ(line->action, c.action) << c.args.size() << " arguments";
    EXPECT_EQ(line->automation, c.automation) << c.args.size() << " arguments";
  }
}

TEST(CommandLine, RefusesAnythingElseByNameEvenBesideHelp) {
  // The refused argument is always the last one in each case.
  const std::vector<std::vector<const char*>> cases = {
      {"--automation=1"}, {"-automation"}, {"--Automation"}, {"--automation", "--display=:1"},
      {"/some/folder"},   {""},            {"-v"},           {"-h"},
      {"--version=1"},    {"--Help"},      {"--help", "--bogus"}, {"--version", "-V"}};
  for (const auto& args : cases) {
    const auto line = parse(args);
    ASSERT_FALSE(line.has_value()) << args.back();
    // The argument is quoted unchanged, so an empty one gives "unknown argument ''".
    EXPECT_EQ(line.error(), std::string("unknown argument '") + args.back() + "'");
  }
}

TEST(CommandLine, HelpNamesEverySwitchOnItsOwnLine) {
  const std::string help = help_text();
  EXPECT_TRUE(help.starts_with(std::string(kUsage) + "\n")) << help;
  for (const char* name : {"--automation", "--version", "--help"}) {
    // The newline and two spaces before the name pin it to the start of a line, and the space
    // after it keeps a longer switch from matching.
    EXPECT_NE(help.find(std::string("\n  ") + name + " "), std::string::npos) << name << " in:\n" << help;
  }
  EXPECT_TRUE(help.ends_with("\n"));
}

}  // namespace
}  // namespace tessary::shell
