#include "scanner/dir_walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "scan_fixture.h"
#include "scanner/env_collector.h"

namespace tessary {
namespace {

using namespace testing_support;

bool prune_nothing(EntryKind, std::string_view) { return false; }
bool prune_skip_folders(EntryKind kind, std::string_view name) {
  return kind == EntryKind::Directory && name == "skip";
}

char kind_letter(EntryKind kind) {
  switch (kind) {
    case EntryKind::Directory: return 'd';
    case EntryKind::RegularFile: return 'f';
    case EntryKind::Symlink: return 'l';
    case EntryKind::Other: return 'o';
  }
  return '?';
}

// "<kind> <depth> <path below root>" per item; "error <folder|entry> <depth>
// <errno> <path>" for errors.
std::vector<std::string> walk(const std::string& root, DirWalker::Prune prune, std::size_t max_open = 1000) {
  std::vector<std::string> items;
  DirWalker walker(root, prune, max_open);
  while (const WalkItem* item = walker.next()) {
    const std::string rel(item->path.substr(std::min(root.size(), item->path.size())));
    if (item->error != 0) {
      const char* about = item->failure == WalkFailure::Folder ? "folder " : "entry ";
      items.push_back("error " + std::string(about) + std::to_string(item->depth) + " " +
                      std::to_string(item->error) + " " + rel);
    } else {
      items.push_back(std::string(1, kind_letter(item->kind)) + " " + std::to_string(item->depth) + " " + rel);
    }
  }
  return items;
}

std::size_t open_descriptors() {
  std::size_t count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  while (const dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
  ::closedir(dir);
  return count;
}

TEST(DirWalker, WalksPreOrderWithOwnTypesAndNeverFollowsLinks) {
  TempTree tree, outside;
  tree.file("a/f", "");
  tree.file("a/b/g", "");
  tree.dir("a/b/empty");
  outside.file("secret/h", "");
  make_symlink(outside.path("secret"), tree.path("a/link"));
  make_fifo(tree.path("pipe"));

  const auto items = walk(tree.root(), &prune_nothing);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0], "d 0 ");
  const std::multiset<std::string> all(items.begin(), items.end());
  EXPECT_EQ(all, (std::multiset<std::string>{"d 0 ", "d 1 /a", "f 2 /a/f", "d 2 /a/b", "f 3 /a/b/g",
                                              "d 3 /a/b/empty", "l 2 /a/link", "o 1 /pipe"}));
  // Pre-order: every entry comes after the folder that holds it.
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::string path = items[i].substr(4);
    const std::string parent = path.substr(0, path.rfind('/'));
    const auto holder = std::find_if(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i),
                                     [&](const std::string& s) { return s.starts_with("d ") && s.substr(4) == parent; });
    EXPECT_NE(holder, items.begin() + static_cast<std::ptrdiff_t>(i)) << items[i];
  }
}

TEST(DirWalker, PrunesBeforeYieldingOrDescendingAndFiltersTheRootToo) {
  TempTree tree;
  tree.file("keep/skip/inside", "");
  tree.file("keep/file", "");
  tree.file("skip", "");  // a file named like the pruned folders stays
  const auto items = walk(tree.root(), &prune_skip_folders);
  EXPECT_EQ(std::set<std::string>(items.begin(), items.end()),
            (std::set<std::string>{"d 0 ", "d 1 /keep", "f 2 /keep/file", "f 1 /skip"}));
  EXPECT_TRUE(walk(tree.dir("keep/skip"), &prune_skip_folders).empty());
}

TEST(DirWalker, StaysWithinTheHandleLimitAndWalksTheSameTree) {
  TempTree tree;
  // Three levels of three folders below two more levels, each folder with a
  // file, so that folders read ahead still hold sub-folders to come back to.
  std::vector<std::string> folders = {"top/mid"};
  std::vector<std::string> frontier = folders;
  for (int level = 0; level < 3; ++level) {
    std::vector<std::string> next;
    for (const auto& f : frontier) {
      for (const char* child : {"x", "y", "z"}) next.push_back(f + "/" + child);
    }
    folders.insert(folders.end(), next.begin(), next.end());
    frontier = std::move(next);
  }
  for (const auto& f : folders) tree.file(f + "/file", "");
  const auto reference = walk(tree.root(), &prune_nothing);

  for (const std::size_t limit : {2u, 3u, 10u}) {
    const std::size_t baseline = open_descriptors();
    std::size_t peak = 0;
    std::size_t checked = 0;
    std::vector<std::string> items;
    DirWalker walker(tree.root(), &prune_nothing, limit);
    while (const WalkItem* item = walker.next()) {
      ASSERT_EQ(item->error, 0) << item->path;
      items.push_back(std::string(1, kind_letter(item->kind)) + " " + std::to_string(item->depth) + " " +
                      std::string(item->path.substr(tree.root().size())));
      if (item->kind == EntryKind::RegularFile) {
        // The handle given for the entry's folder is that folder, also after
        // it was closed and opened again.
        const auto fd = walker.parent_fd();
        ASSERT_TRUE(fd.has_value()) << item->path;
        struct stat by_handle {}, by_path {};
        ASSERT_EQ(::fstat(*fd, &by_handle), 0);
        const std::string folder(item->path.substr(0, item->path.rfind('/')));
        ASSERT_EQ(::stat(folder.c_str(), &by_path), 0);
        EXPECT_EQ(by_handle.st_ino, by_path.st_ino) << item->path;
        ++checked;
      }
      peak = std::max(peak, open_descriptors() - baseline);
    }
    EXPECT_EQ(items, reference) << "limit " << limit;
    EXPECT_LE(peak, limit) << "limit " << limit;
    EXPECT_EQ(checked, folders.size());
    if (limit < 6) {
      EXPECT_GT(walker.reopen_count(), 0u) << "limit " << limit;
    }
  }
}

TEST(DirWalker, FolderThatCannotBeOpenedIsAnEntryThenAnErrorAndTheWalkGoesOn) {
  TempTree tree;
  tree.file("locked/inside", "");
  tree.file("open/file", "");
  ASSERT_EQ(::chmod(tree.path("locked").c_str(), 0), 0);
  const std::string report = run_as_nobody([&] {
    std::string out;
    for (const auto& item : walk(tree.root(), &prune_nothing)) out += item + "\n";
    return out;
  });
  EXPECT_NE(report.find("d 1 /locked\nerror folder 1 " + std::to_string(EACCES) + " /locked\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("f 2 /open/file\n"), std::string::npos) << report;
}

// A folder whose handle was closed to stay within the limit is opened again
// from the root; when that fails, the failure is the folder's, not that of
// the entry being descended into.
TEST(DirWalker, FolderThatCannotBeOpenedAgainEndsWithAFailureOfThatFolder) {
  TempTree tree;
  tree.file("a/one/x/y/file", "");
  tree.file("a/two/x/y/file", "");
  std::vector<std::string> items;
  DirWalker walker(tree.root(), &prune_nothing, 2);
  bool moved = false;
  while (const WalkItem* item = walker.next()) {
    const std::string rel(item->path.substr(tree.root().size()));
    const char* about = item->failure == WalkFailure::Folder ? "folder " : "entry ";
    items.push_back((item->error != 0 ? "error " + std::string(about) + std::to_string(item->error) + " " : "") + rel);
    // The walk goes on below "a" through open handles; by the time it comes
    // back for a's other child, a's handle has been closed for the deeper ones.
    if (!moved && item->depth == 3) {
      std::filesystem::rename(tree.path("a"), tree.path("moved"));
      moved = true;
    }
  }
  ASSERT_TRUE(moved);
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items.back(), "error folder " + std::to_string(ENOENT) + " /a") << ::testing::PrintToString(items);
  const std::string second = items[items.size() - 2];
  EXPECT_TRUE(second == "/a/one" || second == "/a/two") << second;
}

TEST(CollectEnvFiles, RootThatCannotBeInspectedFailsTheScan) {
  TempTree tree;
  const std::atomic<bool> calm{false};
  const auto missing = collect_env_files(tree.path("gone"), calm);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(describe(missing.error()),
            "IoError: IO error for operation on " + tree.path("gone") + ": No such file or directory (os error 2)");
}

TEST(CollectEnvFiles, TestsTheCancelFlagBeforeEveryYieldedItem) {
  TempTree tree;
  const std::atomic<bool> raised{true};
  // The root itself is the first item.
  const auto empty = collect_env_files(tree.root(), raised);
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), AppError::scan_canceled());
  // A pruned root yields nothing, so there is nothing to test the flag on.
  const auto pruned = collect_env_files(tree.dir("node_modules"), raised);
  EXPECT_TRUE(pruned.has_value());
}

}  // namespace
}  // namespace tessary
