/*
 * Builds small projects on disk, registers them as scanned, and compares what find_usages reports
 * with an exact text. The outcome helper flattens a report or an error into one string, so a check
 * covers places and skip counts together. Later tests depend on state kept between calls:
 * open_usage_file accepts files from the last answer held in AppState, and a new scan on the same
 * AppState cancels a walk still running on another thread.
 */
#include "usages/find_usages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../scanner/scan_fixture.h"
#include "../support/scan_registration.h"
#include "../support/temp_tree.h"
#include "scanner/scan.h"
#include "usages/open_usage.h"
#include "usages/usage_walk.h"

namespace tessary {
namespace {

using test_support::register_scan;
using test_support::TempTree;
using testing_support::run_as_nobody;

// An error becomes its kind, a space and its message, so one with an empty message ends in a
// space, as in "PathNotAllowed ". A report gives a line per place, then the counters and the
// skipped folders.
std::string outcome(const std::expected<UsageReport, AppError>& result) {
  if (!result) return std::string(kind_name(result.error().kind)) + " " + result.error().message;
  std::string out;
  for (const VariableUsages& variable : result->variables) {
    for (const UsagePlace& place : variable.places) {
      out += variable.name + " " + result->files.at(place.file) + ":" + std::to_string(place.line) + ":" +
             std::to_string(place.column) + " " + place.text + "\n";
    }
  }
  const UsageSkips& s = result->skipped;
  out += "read " + std::to_string(result->files_read) + ", skipped large " + std::to_string(s.too_large) +
         " binary " + std::to_string(s.binary) + " links " + std::to_string(s.symlinks) + " unreadable " +
         std::to_string(s.unreadable) + " folders " + std::to_string(s.folder_count);
  for (const std::string& folder : s.folders) out += " " + folder;
  return out;
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

class FindUsages : public ::testing::Test {
 protected:
  TempTree tree;
  AppState state;
};

TEST_F(FindUsages, OnlyAFolderOfTheScanIsWalked) {
  const std::string env = tree.file("app/.env", "A=1\n");
  tree.file("app/src/a.js", "process.env.A\n");
  tree.file("other/b.js", "process.env.A\n");
  // Nothing has been scanned yet, which is a different error from a folder outside the scan.
  EXPECT_EQ(outcome(find_usages(state, tree.path("app"))), "InvalidRootPath ");
  register_scan(state, tree.path("app"), {env});
  EXPECT_EQ(outcome(find_usages(state, tree.path("app/src"))), "PathNotAllowed ");  // holds no env file
  EXPECT_EQ(outcome(find_usages(state, tree.path("other"))), "PathNotAllowed ");    // outside the scan
  EXPECT_EQ(outcome(find_usages(state, tree.root())), "PathNotAllowed ");
  const auto missing = find_usages(state, tree.path("app/gone"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, AppError::Kind::IoError);
  EXPECT_EQ(missing.error().reason, AppError::Reason::NotFound);
  // Through a link to the folder: the folder itself, once resolved.
  ASSERT_EQ(::symlink(tree.path("app").c_str(), tree.path("link").c_str()), 0);
  // The link is resolved before the check, and paths are relative to the folder. Column 13 is the
  // name itself, after the 12 characters of "process.env.".
  EXPECT_EQ(outcome(find_usages(state, tree.path("link/"))),
            "A src/a.js:1:13 process.env.A\nread 1, skipped large 0 binary 0 links 0 unreadable 0 folders 0");
}

TEST_F(FindUsages, ReadsTheProjectsCodeAndPassesOverWhatIsNotIt) {
  const std::string env = tree.file("app/.env", "API_KEY=x\nexport SHELL_ONLY=1\n");
  const std::string nested_env = tree.file("app/deploy/.env.prod", "DEPLOY_TOKEN=1\n");
  tree.file("app/src/server.ts", "import x from 'y';\n\n  const key = process.env.API_KEY;  \n");
  tree.file("app/src/\xff-latin.py", "# caf\xe9\nv = os.getenv(\"LATIN\")  # caf\xe9\n");
  // The name starts at column 314: 300 x, a space and 12 characters come before it. The expected
  // excerpt is cut to 200 characters (27 + 17 + 156), with 40 of them before the name.
  tree.file("app/src/long.js", std::string(300, 'x') + " process.env.FAR " + std::string(300, 'y') + "\n");
  tree.file("app/node_modules/lib/index.js", "process.env.FROM_DEPENDENCY\n");
  tree.file("app/.gitignore", "/generated/\n");
  tree.file("app/generated/out.js", "process.env.GENERATED\n");
  tree.file("app/deploy/run.sh", "echo $SHELL_ONLY $HOME ${DEPLOY_TOKEN:-none}\n");
  tree.file("app/docs/notes.md", "process.env.NOT_CODE\n");
  tree.file("app/big.js", "process.env.BIG\n" + std::string(kMaxSourceFileSize, ' '));
  // The first line is 17 bytes with its newline, so this file is exactly kMaxSourceFileSize long
  // and is still read; big.js is 16 bytes over and is skipped.
  tree.file("app/edge.js", "process.env.EDGE\n" + std::string(kMaxSourceFileSize - 17, ' '));
  // The explicit length of 18 keeps the trailing NUL, which makes the file count as binary.
  tree.file("app/blob.js", std::string("process.env.BLOB\n\0", 18));
  ASSERT_EQ(::symlink("src/server.ts", tree.path("app/alias.ts").c_str()), 0);
  ASSERT_EQ(::symlink("..", tree.path("app/src/loop").c_str()), 0);
  register_scan(state, tree.root(), {env, nested_env});
  // $HOME is absent because no env file here defines it, while FAR, EDGE and LATIN are reported
  // from JavaScript and Python without a definition. The five files read are the ones listed;
  // dependencies, ignored files and the .md file appear in no counter. Columns count from the
  // untrimmed line: API_KEY is at 27 although its text is shown without the indent.
  EXPECT_EQ(outcome(find_usages(state, tree.path("app"))),
            "API_KEY src/server.ts:3:27 const key = process.env.API_KEY;\n"
            "DEPLOY_TOKEN deploy/run.sh:1:26 echo $SHELL_ONLY $HOME ${DEPLOY_TOKEN:-none}\n"
            "EDGE edge.js:1:13 process.env.EDGE\n"
            "FAR src/long.js:1:314 " + std::string(27, 'x') + " process.env.FAR " + std::string(156, 'y') + "\n"
            "LATIN src/\xef\xbf\xbd-latin.py:2:16 v = os.getenv(\"LATIN\")  # caf\xef\xbf\xbd\n"
            "SHELL_ONLY deploy/run.sh:1:7 echo $SHELL_ONLY $HOME ${DEPLOY_TOKEN:-none}\n"
            "read 5, skipped large 1 binary 1 links 2 unreadable 0 folders 0");
}

TEST_F(FindUsages, UnreadableFoldersAndFilesAreSkippedNotFatal) {
  const std::string env = tree.file("app/.env", "A=1\n");
  tree.file("app/open/a.js", "process.env.A\n");
  tree.file("app/locked/b.js", "process.env.A\n");
  tree.file("app/secret.js", "process.env.A\n", 0600);
  ASSERT_EQ(::chmod(tree.path("app/locked").c_str(), 0700), 0);
  register_scan(state, tree.root(), {env});
  // Root ignores permission bits, so the walk has to run as another user for modes 0600 and 0700
  // to have an effect. The child registers the scan in an AppState of its own and hands back the
  // text.
  const std::string report = run_as_nobody([&] {
    AppState child;
    register_scan(child, tree.root(), {env});
    return outcome(find_usages(child, tree.path("app")));
  });
  EXPECT_EQ(report, "A open/a.js:1:13 process.env.A\nread 1, skipped large 0 binary 0 links 0 unreadable 1 folders 1 " +
                        tree.path("app/locked"));
}

// Shared by the whole file, so a test clears it before its first launch.
std::string launched;  // what the fake desktop was asked to open
std::expected<void, std::string> fake_launch(const std::string& uri) {
  launched += uri + "\n";
  return {};
}

TEST_F(FindUsages, OnlyFilesOfTheLastAnswerAreOpened) {
  const std::string env = tree.file("app/.env", "A=1\n");
  const std::string reads = tree.file("app/my code.js", "process.env.A\n");
  const std::string other = tree.file("app/other.js", "let a = 1;\n");
  register_scan(state, tree.root(), {env});
  launched.clear();
  // Being inside the scan is not enough: before the first find_usages there is no answer to belong
  // to.
  EXPECT_EQ(open_usage_file(state, reads, &fake_launch).error().kind, AppError::Kind::PathNotAllowed);
  ASSERT_TRUE(find_usages(state, tree.path("app")).has_value());
  EXPECT_TRUE(open_usage_file(state, reads, &fake_launch).has_value());
  EXPECT_TRUE(open_usage_file(state, tree.path("app/../app/my code.js"), &fake_launch).has_value());
  // This file is source code in the walked folder, but it reads no variable and so is not in the
  // answer.
  EXPECT_EQ(open_usage_file(state, other, &fake_launch).error().kind, AppError::Kind::PathNotAllowed);
  EXPECT_EQ(open_usage_file(state, env, &fake_launch).error().kind, AppError::Kind::PathNotAllowed);
  const std::string uri = "file://" + tree.path("app/my%20code.js") + "\n";
  // Two launches, both with the resolved path and the space as %20; the refused calls added
  // nothing.
  EXPECT_EQ(launched, uri + uri);
}

TEST_F(FindUsages, ANewScanCancelsIt) {
  const std::string env = tree.file("app/.env", "A=1\n");
  tree.file("app/a.js", "process.env.A\n");
  register_scan(state, tree.root(), {env});
  // Asked before the walk begins: the walk never starts.
  std::atomic<std::uint64_t> generation{5};
  // The counter is at 5 but the walk was given 4, and that difference is what stops it.
  EXPECT_EQ(outcome(collect_usages(tree.path("app"), {}, UsageStop{generation, 4})), "ScanCanceled ");

  // Asked while it runs: a tree large enough (30,000 files) that the walk,
  // begun 20 ms before the new scan, is still going when that scan starts.
  testing_support::ScratchDir scratch;
  const std::string root = scratch.root();
  for (int d = 0; d < 100; ++d) {
    const std::string folder = root + "/d" + std::to_string(d);
    ::mkdir(folder.c_str(), 0755);
    for (int f = 0; f < 300; ++f) write_file(folder + "/f" + std::to_string(f) + ".js", "process.env.A\n");
  }
  // Without an env file in it, the folder would be refused before any walk.
  write_file(root + "/.env", "A=1\n");
  register_scan(state, root, {root + "/.env"});
  // Starts out as an empty success, so the last check cannot pass unless the thread stored an
  // error.
  std::expected<UsageReport, AppError> result;
  std::atomic<bool> started{false};
  std::thread usages([&] {
    started.store(true);
    result = find_usages(state, root);
  });
  while (!started.load()) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The new scan is of a different folder and still cancels the walk, since both use the same
  // state.
  const auto rescan = scan_env_files(state, tree.root());
  // Joined before the assertion, which may return early: destroying a joinable thread ends the
  // program. It also makes reading result free of a race.
  usages.join();
  ASSERT_TRUE(rescan.has_value());
  EXPECT_EQ(outcome(result), "ScanCanceled ");
}

}  // namespace
}  // namespace tessary
