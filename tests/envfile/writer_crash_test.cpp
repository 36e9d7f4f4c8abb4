// A save killed at any moment leaves the target whole: either what it held
// before or the complete new content, never a mix and never empty.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "env_fixture.h"
#include "envfile/env_reader.h"
#include "envfile/env_writer.h"
#include "envfile/leftover_temps.h"

namespace tessary {
namespace {

using namespace testing_support;

std::string make_content(char fill, std::size_t lines) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) text += "KEY_" + std::to_string(i) + "=" + std::string(40, fill) + "\n";
  return text;
}

// Forking a sanitized process costs about a tenth of a second, so the
// sanitizer build kills fewer saves; the plain build does the full run.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 100;
#else
constexpr int kRounds = 300;
#endif

TEST(WriterCrash, KilledSavesLeaveTheOldOrTheNewContent) {
  TempTree tree;
  const std::string first = make_content('a', 1500);   // ~80 KB
  const std::string second = make_content('b', 2500);  // ~135 KB
  const std::string env = tree.file("app/.env", first, 0600);
  AppState state;
  register_scan(state, tree.root(), {env});

  // A save's cost is mostly its flushes, which vary tenfold with the machine
  // and its load; the kills are spread over about three saves as measured
  // here, so that they fall before, inside and after whole saves everywhere.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(write_env_file(state, env, i % 2 ? first : second, WriteOptions{false}));
  const auto save_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() / 4;
  std::mt19937 rng(20240314);
  std::uniform_int_distribution<long> delay_us(0, std::max<long>(3 * save_us, 1'000));
  int saw_first = 0, saw_second = 0;
  for (int round = 0; round < kRounds; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      // Tell the parent the saves begin now, so that its random delay falls
      // among the saves and not into the start of the process.
      if (::write(ready[1], "r", 1) != 1) ::_exit(4);
      for (unsigned i = 0;; ++i) {
        if (!write_env_file(state, env, i % 2 ? first : second, WriteOptions{false})) ::_exit(3);
      }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;

    const std::string now = read_bytes(env);
    ASSERT_TRUE(now == first || now == second) << "round " << round << ": target holds " << now.size() << " bytes";
    ASSERT_EQ(mode_of(env), 0600u) << "round " << round;
    (now == first ? saw_first : saw_second)++;
  }
  // Both contents must have been seen, or the kills never met a save at work.
  EXPECT_GT(saw_first, 0);
  EXPECT_GT(saw_second, 0);

  // A kill between the copy and the rename leaves the copy: every one is
  // found as ours, counted by a read, and removed on request.
  std::set<std::string> copies = names_in(tree.path("app"));
  copies.erase(".env");
  for (const std::string& name : copies) EXPECT_TRUE(is_temp_name_of(name, ".env")) << name;
  auto document = read_env_file(state, env);
  ASSERT_TRUE(document) << document.error().message;
  EXPECT_EQ(document->leftover_temps, copies.size());
  auto removed = remove_leftover_temps(state, env);
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(*removed, copies.size());
  EXPECT_EQ(names_in(tree.path("app")), std::set<std::string>{".env"});
  std::cout << copies.size() << " copies left by " << kRounds << " killed saves\n";
}

}  // namespace
}  // namespace tessary
