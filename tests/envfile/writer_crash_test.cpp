// A save killed at any moment leaves the target whole: either what it held
// before or the complete new content, never a mix and never empty; a copy it
// leaves behind is found as a leftover of ours.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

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

// Makes this process die (SIGSYS, no core dump) at its first call of any of
// `calls`, as if killed at that very moment, on any machine and under any
// load. False when the filter cannot be installed.
bool die_at(std::initializer_list<long> calls) {
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  constexpr std::uint32_t kArch = 0;
  return false;
#endif
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const long call : calls) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_DUMPABLE, 0) == 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// The moments a save can be cut short at with a copy left.
const std::initializer_list<long> kAtTheRename = {
#ifdef __NR_rename
    __NR_rename,
#endif
    __NR_renameat, __NR_renameat2};
// copy_access starts with fchown: the copy is whole and still 0600.
const std::initializer_list<long> kAtTheCopysAccess = {
#ifdef __NR_fchown
    __NR_fchown,
#endif
    __NR_fchownat};

// A save killed before its rename leaves its copy, whole, with the mode it
// had then: 0600 before it got the file's access, the file's own bits after
// (and, for root saving another user's file, that user as owner). Either way
// a read counts it and removing the leftovers takes it away; a backup made
// by the save stays, with the file's access.
TEST(WriterCrash, ACopyLeftByASaveKilledBeforeItsRenameIsFoundAndRemoved) {
  ASSERT_EQ(::geteuid(), 0u) << "run as root, as CI does";
  const struct {
    const char* what;
    mode_t mode;
    uid_t owner;
    bool backup;
    std::initializer_list<long> stop;
    mode_t copy_mode;
  } cases[] = {
      {"0644 file at the rename", 0644, 0, false, kAtTheRename, 0644},
      {"0644 file as its copy gets the file's access", 0644, 0, false, kAtTheCopysAccess, 0600},
      {"0600 file at the rename", 0600, 0, false, kAtTheRename, 0600},
      {"another user's 0640 file at the rename", 0640, kNobody, false, kAtTheRename, 0640},
      {"0644 file with a backup, at the rename", 0644, 0, true, kAtTheRename, 0644},
  };
  const std::string old_content = "OLD=1\n";
  const std::string new_content = make_content('n', 200);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    const std::string env = tree.file("app/.env", old_content, c.mode);
    ASSERT_EQ(::chown(env.c_str(), c.owner, c.owner), 0);
    AppState state;
    register_scan(state, tree.root(), {env});

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!die_at(c.stop)) ::_exit(10);
      ::_exit(write_env_file(state, env, new_content, WriteOptions{c.backup}) ? 11 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << "the save was not stopped; status " << status;

    EXPECT_EQ(read_bytes(env), old_content);
    EXPECT_EQ(mode_of(env), c.mode);
    std::set<std::string> left = names_in(tree.path("app"));
    left.erase(".env");
    std::string backup;
    for (const std::string& name : left) {
      if (name.starts_with("..env.backup-")) backup = name;
    }
    EXPECT_EQ(!backup.empty(), c.backup);
    if (!backup.empty()) {
      left.erase(backup);
      EXPECT_EQ(read_bytes(tree.path("app/" + backup)), old_content);
      EXPECT_EQ(mode_of(tree.path("app/" + backup)), c.mode);
    }
    ASSERT_EQ(left.size(), 1u);
    const std::string copy = tree.path("app/" + *left.begin());
    EXPECT_TRUE(is_temp_name_of(*left.begin(), ".env")) << *left.begin();
    EXPECT_EQ(read_bytes(copy), new_content);
    EXPECT_EQ(mode_of(copy), c.copy_mode);
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner);

    auto document = read_env_file(state, env);
    ASSERT_TRUE(document) << document.error().message;
    EXPECT_EQ(document->leftover_temps, 1u);
    auto removed = remove_leftover_temps(state, env);
    ASSERT_TRUE(removed) << removed.error().message;
    EXPECT_EQ(*removed, 1u);
    std::set<std::string> after = {".env"};
    if (!backup.empty()) after.insert(backup);
    EXPECT_EQ(names_in(tree.path("app")), after);
  }
}

}  // namespace
}  // namespace tessary
