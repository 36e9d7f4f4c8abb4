// Running a helper program: what it is given, what comes back, and what it
// must not get from this process.
#include "posix/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "posix/unique_fd.h"
#include "support/temp_tree.h"

namespace tessary {
namespace {

using test_support::TempTree;

const ChildLimits kLimits{std::chrono::seconds(20)};

std::string script(const TempTree& tree, const std::string& name, const std::string& body) {
  return tree.file(name, "#!/bin/sh\n" + body + "\n", 0755);
}

// Input larger than a socket's buffer arrives whole and ends; the output is
// collected to the end; the exit status is the child's.
TEST(RunChild, FeedsTheInputAndCollectsTheOutputAndStatus) {
  TempTree tree;
  const std::string input(1 << 20, 'x');
  const auto ran = run_child(script(tree, "count", "wc -c; exit 4"), input, kLimits);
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
  const auto ran = run_child(check, "", kLimits);
  ::sigaction(SIGPIPE, &before, nullptr);
  ASSERT_TRUE(ran.has_value()) << ran.error().message;
  EXPECT_EQ(ran->output.substr(0, ran->output.find('\n')), "closed");
  const std::size_t mask_at = ran->output.find("SigIgn:");
  ASSERT_NE(mask_at, std::string::npos) << ran->output;
  const unsigned long long ignored = std::stoull(ran->output.substr(mask_at + 7), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << ran->output;
}

// A child that writes more than a socket holds before it reads its input
// still ends: input and output flow at the same time.
TEST(RunChild, OutputBeforeInputDoesNotDeadlock) {
  TempTree tree;
  const std::string input(1 << 20, 'x');
  const auto ran = run_child(script(tree, "eager", "head -c 1048576 /dev/zero; wc -c >/dev/null"), input, kLimits);
  ASSERT_TRUE(ran.has_value()) << ran.error().message;
  EXPECT_EQ(ran->end, ChildEnd::Exited);
  EXPECT_EQ(ran->output.size(), 1u << 20);
}

// A child still running at its time limit, or when the stop signal is
// raised (before it starts, or while it runs), is killed and reaped; so is
// one that has ended but left a process holding its output open.
TEST(RunChild, TimeLimitAndStopKillTheChild) {
  TempTree tree;
  const std::string hangs = script(tree, "hangs", "exec sleep 600");
  const std::string lingers = script(tree, "lingers", "cat >/dev/null; sleep 3 2>/dev/null & exit 0");
  const std::string ignores = script(tree, "ignores", "trap '' TERM INT HUP; while :; do sleep 1; done");
  const auto quick = std::chrono::milliseconds(300);
  const struct {
    std::string name;
    std::string program;
    std::chrono::milliseconds limit;
    int raise_after_ms;  // -1: never, 0: before the start
    ChildEnd end;
  } cases[] = {
      {"time limit", hangs, quick, -1, ChildEnd::TimedOut},
      {"ignores polite signals", ignores, quick, -1, ChildEnd::TimedOut},
      {"output held open by a grandchild", lingers, quick, -1, ChildEnd::TimedOut},
      {"stopped before the start", hangs, std::chrono::seconds(60), 0, ChildEnd::Stopped},
      {"stopped while running", hangs, std::chrono::seconds(60), 200, ChildEnd::Stopped},
  };
  for (const auto& c : cases) {
    const StopSignal stop;
    ASSERT_GE(stop.fd(), 0);
    if (c.raise_after_ms == 0) stop.raise();
    std::thread raiser;
    if (c.raise_after_ms > 0) {
      raiser = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.raise_after_ms));
        stop.raise();
      });
    }
    const auto started = std::chrono::steady_clock::now();
    const auto ran = run_child(c.program, "input", {c.limit, &stop});
    const auto took = std::chrono::steady_clock::now() - started;
    if (raiser.joinable()) raiser.join();
    ASSERT_TRUE(ran.has_value()) << c.name << ": " << ran.error().message;
    EXPECT_EQ(ran->end, c.end) << c.name;
    if (c.program != lingers) {
      EXPECT_TRUE(WIFSIGNALED(ran->wait_status) && WTERMSIG(ran->wait_status) == SIGKILL) << c.name;
    }
    // Far below the 600 s the child would take: it was ended, not waited for.
    EXPECT_LT(took, std::chrono::seconds(30)) << c.name;
  }
}

}  // namespace
}  // namespace tessary
