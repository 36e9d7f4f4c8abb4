#include "envfile/env_writer.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "env_fixture.h"

namespace tessary {
namespace {

using namespace testing_support;

constexpr WriteOptions kNoBackup{false};
constexpr WriteOptions kBackup{true};

// Local "%Y%m%d%H%M%S" stamps of the next few seconds, so that a file can be
// planted at whatever name a save made right now will pick.
std::vector<std::string> stamps_from_now(int seconds = 4) {
  std::vector<std::string> stamps;
  const std::time_t now = std::time(nullptr);
  for (int i = 0; i < seconds; ++i) {
    const std::time_t t = now + i;
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    stamps.emplace_back(text, std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local));
  }
  return stamps;
}

bool is_stamp(std::string_view s) {
  return s.size() == 14 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string outcome(const std::expected<void, AppError>& r) { return r ? "ok" : describe(r.error()); }

using WriteEnvFile = RegisteredEnvFile;

TEST_F(WriteEnvFile, WithoutBackupReplacesOnlyTheTarget) {
  const std::string contents[] = {"A=1\nB=2\n", "", "A=1", "A=1\r\nB=2\r\n", "\xEF\xBB\xBF" "A=\xC3\xA9\n",
                                  std::string(300'000, 'x')};
  for (const auto& content : contents) {
    ASSERT_EQ(outcome(write_env_file(state, env, content, kNoBackup)), "ok");
    EXPECT_EQ(read_bytes(env), content) << "size " << content.size();
    EXPECT_EQ(names_in(folder()), std::set<std::string>{".env"});
    EXPECT_EQ(mode_of(env), 0640u);
  }
}

TEST_F(WriteEnvFile, KeepsTheTargetsPermissionBits) {
  for (const mode_t mode : {0600u, 0644u, 0444u, 0755u}) {
    ASSERT_EQ(::chmod(env.c_str(), mode), 0);
    // A read-only file is replaced only when the page says so.
    ASSERT_EQ(outcome(write_env_file(state, env, "A=1", {.replace_read_only = true})), "ok");
    EXPECT_EQ(mode_of(env), mode) << std::oct << mode;
  }
}

TEST_F(WriteEnvFile, BackupKeepsTheOldBytesAndBits) {
  const std::string before = stamps_from_now(1)[0];
  ASSERT_EQ(outcome(write_env_file(state, env, "NEW=2\n", kBackup)), "ok");
  const std::string after = stamps_from_now(1)[0];

  EXPECT_EQ(read_bytes(env), "NEW=2\n");
  const auto names = names_in(folder());
  ASSERT_EQ(names.size(), 2u);
  const std::string backup = *names.begin();
  ASSERT_TRUE(backup.starts_with("..env.backup-")) << backup;
  const std::string stamp = backup.substr(13);
  EXPECT_TRUE(is_stamp(stamp) && before <= stamp && stamp <= after) << backup;
  EXPECT_EQ(read_bytes(folder() + "/" + backup), "OLD=1\n");
  EXPECT_EQ(mode_of(folder() + "/" + backup), 0640u);
}

TEST_F(WriteEnvFile, BackupNeverOverwritesAnEarlierOne) {
  // Two saves in a row, whether or not they fall in the same second, leave
  // one backup per save, each with the content it replaced.
  ASSERT_EQ(outcome(write_env_file(state, env, "V=1\n", kBackup)), "ok");
  ASSERT_EQ(outcome(write_env_file(state, env, "V=2\n", kBackup)), "ok");
  std::multiset<std::string> backups;
  for (const auto& name : names_in(folder())) {
    if (name != ".env") backups.insert(read_bytes(folder() + "/" + name));
  }
  EXPECT_EQ(backups, (std::multiset<std::string>{"OLD=1\n", "V=1\n"}));

  // Names taken by earlier backups of this second are stepped over in order.
  const auto stamps = stamps_from_now();
  for (const auto& stamp : stamps) {
    tree.file("app/..env.backup-" + stamp, "earlier " + stamp);
    tree.file("app/..env.backup-" + stamp + "-1", "earlier -1 " + stamp);
  }
  ASSERT_EQ(outcome(write_env_file(state, env, "V=3\n", kBackup)), "ok");
  int made = 0;
  for (const auto& stamp : stamps) {
    EXPECT_EQ(read_bytes(folder() + "/..env.backup-" + stamp), "earlier " + stamp);
    EXPECT_EQ(read_bytes(folder() + "/..env.backup-" + stamp + "-1"), "earlier -1 " + stamp);
    const std::string second = folder() + "/..env.backup-" + stamp + "-2";
    if (::access(second.c_str(), F_OK) == 0) {
      ++made;
      EXPECT_EQ(read_bytes(second), "V=2\n");
    }
  }
  EXPECT_EQ(made, 1);
}

TEST_F(WriteEnvFile, StepsOverLeftoverTemporaryFilesWithoutOpeningThem) {
  // Leftovers of earlier saves (or files planted by someone who can write to
  // the folder) at every name a save made now could pick first.
  std::vector<std::string> leftovers;
  for (const auto& stamp : stamps_from_now()) {
    for (const std::string suffix : {"", "-1"}) {
      leftovers.push_back(tree.file("app/..env.tmp-" + stamp + suffix, "leftover " + stamp + suffix, 0666));
    }
  }
  const auto names_before = names_in(folder());
  ASSERT_EQ(outcome(write_env_file(state, env, "A=1\n", kNoBackup)), "ok");
  EXPECT_EQ(read_bytes(env), "A=1\n");
  EXPECT_EQ(mode_of(env), 0640u);
  EXPECT_EQ(names_in(folder()), names_before);  // the temporary file became the target
  for (const auto& leftover : leftovers) {
    EXPECT_EQ(read_bytes(leftover), "leftover " + leftover.substr(leftover.find(".tmp-") + 5)) << leftover;
    EXPECT_EQ(mode_of(leftover), 0666u) << leftover;
  }
}

TEST_F(WriteEnvFile, NeverWritesThroughSomethingPlantedAtItsNames) {
  TempTree elsewhere;
  const std::string victim = elsewhere.file("victim", "precious");
  constexpr auto kLoop = "IoError: Too many levels of symbolic links (os error 40)";
  struct Case {
    std::string name;  // what is planted, as a prefix of "<prefix><stamp>"
    std::string kind;
    WriteOptions options;
    std::string outcome;  // a link stops the save; anything else is stepped over
  } const cases[] = {
      {"..env.tmp-", "symlink", kNoBackup, kLoop},     {"..env.tmp-", "dangling", kNoBackup, kLoop},
      {"..env.tmp-", "hardlink", kNoBackup, "ok"},     {"..env.tmp-", "fifo", kNoBackup, "ok"},
      {"..env.backup-", "symlink", kBackup, kLoop},    {"..env.backup-", "dangling", kBackup, kLoop},
      {"..env.backup-", "hardlink", kBackup, "ok"},    {"..env.backup-", "fifo", kBackup, "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.kind);
    const std::string missing = elsewhere.path("created-" + c.kind);
    std::vector<std::string> planted;
    for (const auto& stamp : stamps_from_now()) {
      const std::string at = folder() + "/" + c.name + stamp;
      int rc = -1;
      if (c.kind == "symlink") rc = ::symlink(victim.c_str(), at.c_str());
      if (c.kind == "dangling") rc = ::symlink(missing.c_str(), at.c_str());
      if (c.kind == "hardlink") rc = ::link(victim.c_str(), at.c_str());
      if (c.kind == "fifo") rc = ::mkfifo(at.c_str(), 0666);
      ASSERT_EQ(rc, 0) << at;
      planted.push_back(at);
    }
    const auto names_before = names_in(folder());

    EXPECT_EQ(outcome(write_env_file(state, env, "NEW=1\n", c.options)), c.outcome);
    EXPECT_EQ(read_bytes(victim), "precious");
    EXPECT_EQ(::access(missing.c_str(), F_OK), -1);
    const bool saved = c.outcome == "ok";
    EXPECT_EQ(read_bytes(env), saved ? "NEW=1\n" : "OLD=1\n");
    auto names_after = names_in(folder());
    for (const auto& at : planted) {
      EXPECT_TRUE(names_after.erase(at.substr(folder().size() + 1))) << "planted " << at << " is gone";
      ::unlink(at.c_str());
    }
    // No temporary file is left, and a backup was made exactly when the save
    // went through with one asked for.
    std::set<std::string> expected = {".env"};
    for (const auto& name : names_after) {
      if (saved && c.options.create_backup && name.starts_with("..env.backup-")) expected.insert(name);
    }
    EXPECT_EQ(names_after, expected);
    for (const auto& name : names_after) {
      if (name != ".env") ::unlink((folder() + "/" + name).c_str());
    }
    ASSERT_EQ(::chmod(env.c_str(), 0640), 0);
    std::ofstream(env, std::ios::trunc) << "OLD=1\n";
  }
}

TEST_F(WriteEnvFile, RefusedByTheGuardMakesNothing) {
  const std::string other = tree.file("app/.env.other", "B=2\n");
  AppState fresh;
  EXPECT_EQ(outcome(write_env_file(fresh, env, "X=1", kBackup)), "InvalidRootPath");
  EXPECT_EQ(outcome(write_env_file(state, other, "X=1", kBackup)), "PathNotAllowed");
  EXPECT_EQ(read_bytes(other), "B=2\n");
  ASSERT_EQ(::unlink(env.c_str()), 0);  // deleted since the scan
  EXPECT_EQ(outcome(write_env_file(state, env, "X=1", kBackup)),
            "IoError: No such file or directory (os error 2)");
  EXPECT_EQ(names_in(folder()), std::set<std::string>{".env.other"});
}

TEST_F(WriteEnvFile, RefusesWhatIsNoLongerARegularFile) {
  // Replaced after the scan: the guard still resolves the scanned path, but
  // nothing is written over a folder or a FIFO, and nothing is made beside it.
  for (const std::string kind : {"folder", "fifo"}) {
    ASSERT_TRUE(::unlink(env.c_str()) == 0 || ::rmdir(env.c_str()) == 0);
    const int made = kind == "folder" ? ::mkdir(env.c_str(), 0755) : ::mkfifo(env.c_str(), 0644);
    ASSERT_EQ(made, 0) << kind;
    for (const WriteOptions options : {kNoBackup, kBackup}) {
      EXPECT_EQ(outcome(write_env_file(state, env, "X=1", options)), "IoError: not a regular file") << kind;
      EXPECT_EQ(names_in(folder()), std::set<std::string>{".env"}) << kind;
    }
  }
}

TEST_F(WriteEnvFile, FailedRenameLeavesTheTargetAndNeitherTemporaryFileNorBackup) {
  // A sticky folder lets anyone make files in it, but not replace a file of
  // someone else's: the unprivileged save gets as far as the rename.
  ASSERT_EQ(::chmod(folder().c_str(), 01777), 0);
  ASSERT_EQ(::chmod(env.c_str(), 0644), 0);
  const std::string content(100'000, 'n');
  // Root's file, which nobody may not write: replaced only on the page's word.
  for (WriteOptions options : {kNoBackup, kBackup}) {
    options.replace_read_only = true;
    const std::string got = run_as_nobody([&] { return outcome(write_env_file(state, env, content, options)); });
    EXPECT_EQ(got, "IoError: Operation not permitted (os error 1)");
    EXPECT_EQ(read_bytes(env), "OLD=1\n");
    // The save did not happen, so no backup of it is left either.
    EXPECT_EQ(names_in(folder()), std::set<std::string>{".env"});
  }
  ::chmod(folder().c_str(), 0755);
}

TEST_F(WriteEnvFile, ReadOnlyFolderFailsWithoutTouchingTheTarget) {
  give_to_nobody(folder());
  give_to_nobody(env);
  ASSERT_EQ(::chmod(folder().c_str(), 0555), 0);
  for (const WriteOptions options : {kNoBackup, kBackup}) {
    // The folder is what refuses the new copy, so the error names the folder.
    const std::string got = run_as_nobody([&] {
      const auto written = write_env_file(state, env, "X=1", options);
      return written ? std::string("ok") : describe(written.error()) + " in " + written.error().path;
    });
    EXPECT_EQ(got, "IoError: Permission denied (os error 13) in " + folder());
    EXPECT_EQ(read_bytes(env), "OLD=1\n");
    EXPECT_EQ(names_in(folder()), std::set<std::string>{".env"});
  }
  ::chmod(folder().c_str(), 0755);
}

TEST_F(WriteEnvFile, FullDiskFailsWithoutTouchingTheTargetOrLeavingAPartialFile) {
  // A tiny file system of its own (16 pages of 4 KiB), mounted in a private
  // mount namespace of a child so that nothing outside the test sees it.
  struct Case {
    std::string what;
    std::size_t target, filler, content;
    WriteOptions options;
    std::string left;  // what the folder holds afterwards, besides target and filler
  } const cases[] = {
      {"temporary file does not fit", 6, 40'000, 60'000, kNoBackup, ""},
      {"backup does not fit", 32'000, 20'000, 10, kBackup, ""},
      // The save failed: its backup goes too.
      {"backup fits, temporary file does not", 12'000, 20'000, 40'000, kBackup, ""},
  };
  const std::string mount_point = tree.dir("small");
  for (const auto& c : cases) {
    const std::string report = run_in_child([&] {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
        return "skip: cannot mount a small tmpfs here (" + std::string(strerror(errno)) + ")";
      }
      AppState small;
      const std::string target = mount_point + "/.env";
      const std::string old_content(c.target, 'o');
      std::ofstream(target) << old_content;
      std::ofstream(mount_point + "/filler") << std::string(c.filler, 'f');
      register_scan(small, mount_point, {target});
      std::string got = outcome(write_env_file(small, target, std::string(c.content, 'n'), c.options));
      got += read_bytes(target) == old_content ? "|target kept" : "|target changed";
      for (const auto& name : names_in(mount_point)) {
        if (name == ".env" || name == "filler") continue;
        const bool whole_backup = name.starts_with("..env.backup-") && read_bytes(mount_point + "/" + name) == old_content;
        got += whole_backup ? "|backup" : "|" + name;
      }
      return got;
    });
    if (report.starts_with("skip: ")) GTEST_SKIP() << report;
    EXPECT_EQ(report, "IoError: No space left on device (os error 28)|target kept" +
                          (c.left.empty() ? "" : "|" + c.left))
        << c.what;
  }
}

}  // namespace
}  // namespace tessary
