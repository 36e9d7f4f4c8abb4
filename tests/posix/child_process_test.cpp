// Running a helper program: what it is given, what comes back, and what it
// must not get from this process.
#include "posix/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "posix/unique_fd.h"
#include "support/temp_tree.h"

namespace tessary {
namespace {

using test_support::TempTree;

std::string script(const TempTree& tree, const std::string& name, const std::string& body) {
  return tree.file(name, "#!/bin/sh\n" + body + "\n", 0755);
}

// Input larger than a socket's buffer arrives whole and ends; the output is
// collected to the end; the exit status is the child's.
TEST(RunChild, FeedsTheInputAndCollectsTheOutputAndStatus) {
  TempTree tree;
  const std::string input(1 << 20, 'x');
  const auto ran = run_child(script(tree, "count", "wc -c; exit 4"), input);
  ASSERT_TRUE(ran.has_value()) << ran.error().message;
  EXPECT_EQ(ran->output, "1048576\n");
  ASSERT_TRUE(WIFEXITED(ran->wait_status));
  EXPECT_EQ(WEXITSTATUS(ran->wait_status), 4);
}

// A descriptor opened here without close-on-exec is not handed to the child,
// and a SIGPIPE ignored here is at its default there.
TEST(RunChild, HandsOverNothingButItsInputAndOutput) {
  TempTree tree;
  UniqueFd open_here(::open("/dev/null", O_RDONLY));  // no O_CLOEXEC
  ASSERT_TRUE(open_here);
  const std::string fd = std::to_string(open_here.get());
  const std::string check = script(
      tree, "check",
      "cat >/dev/null; [ -e /proc/$$/fd/" + fd + " ] && echo inherited || echo closed; grep SigIgn /proc/$$/status");
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
  const auto ran = run_child(check, "");
  ::sigaction(SIGPIPE, &before, nullptr);
  ASSERT_TRUE(ran.has_value()) << ran.error().message;
  EXPECT_EQ(ran->output.substr(0, ran->output.find('\n')), "closed");
  const std::size_t mask_at = ran->output.find("SigIgn:");
  ASSERT_NE(mask_at, std::string::npos) << ran->output;
  const unsigned long long ignored = std::stoull(ran->output.substr(mask_at + 7), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << ran->output;
}

}  // namespace
}  // namespace tessary
