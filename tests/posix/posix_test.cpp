/*
 * Exercises thin wrappers over POSIX calls: path and time arithmetic runs through tables of
 * literal cases, while descriptor, folder and attribute calls act on real files in a temporary
 * tree that each such test makes for itself. Failures are compared by their full message, errno
 * number included, so the expectations are tied to Linux numbering and wording. The folder handle
 * that one test checks against link tricks is what a later one passes to the calls that take a
 * name relative to a folder.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "posix/at_file.h"
#include "posix/file_io.h"
#include "posix/file_time.h"
#include "posix/folder_handle.h"
#include "posix/path_split.h"
#include "posix/unique_fd.h"
#include "posix/xattrs.h"
#include "support/temp_tree.h"

namespace tessary {
namespace {

// The split works on the text alone: "." components and repeated or trailing slashes drop out, but
// ".." stays, since removing it could name another folder when the component before it is a link.
// An empty folder means a bare relative name.
TEST(SplitPath, TakesTheLastComponentAndItsFolder) {
  struct Case {
    std::string_view path, folder, name;
  } const cases[] = {
      {"/p/app/.env", "/p/app", ".env"},
      {"/.env", "/", ".env"},
      {".env", "", ".env"},
      {"./.env", ".", ".env"},
      {"a/./.env", "a", ".env"},
      {"/./.env", "/", ".env"},
      {"a//.env", "a", ".env"},
      {"a/b/", "a", "b"},
      {"a/b/.", "a", "b"},
      {"/p/x/../.env", "/p/x/..", ".env"},
  };
  for (const auto& c : cases) {
    const PathParts parts = split_path(c.path);
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    // Joining must add no slash after an empty folder, which would move a relative name to the
    // root, and no second one after "/": "" gives "n", "/" gives "/n", "/p/app" gives "/p/app/n".
    EXPECT_EQ(join_path(parts.folder, "n"), c.folder.empty() ? "n" : c.folder == "/" ? "/n" : std::string(c.folder) + "/n")
        << c.path;
  }
}

TEST(LastComponent, IgnoresTrailingSeparatorsAndKeepsARootWhole) {
  struct Case {
    std::string_view path, name;
  } const cases[] = {
      {"/p/app", "app"}, {"/p/app/", "app"}, {"app", "app"}, {"/", "/"}, {"", ""}, {"//", "//"},
  };
  for (const auto& c : cases) EXPECT_EQ(last_component(c.path), c.name) << c.path;
}

// Nanoseconds are cut, not rounded: 1 s and 1,999,999 ns give 1000 + 1 = 1001. Times before 1970
// become 0, and seconds too large to multiply by 1000 become the largest int64 instead of
// overflowing.
TEST(MillisSinceEpoch, TruncatesAndClampsToTheWireRange) {
  const struct {
    timespec time;
    std::int64_t millis;
  } cases[] = {
      {{0, 0}, 0},
      {{0, 999'999}, 0},
      {{1, 1'999'999}, 1001},
      {{1'700'000'000, 123'999'999}, 1'700'000'000'123},
      {{-1, 999'999'999}, 0},
      {{-86'400, 0}, 0},
      {{std::numeric_limits<time_t>::max(), 0}, std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(millis_since_epoch(c.time), c.millis) << c.time.tv_sec;
}

TEST(UniqueFd, ClosesOnResetAndKeepsErrno) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  UniqueFd reader(fds[0]);
  {
    UniqueFd writer(fds[1]);
    errno = ENOENT;
    // Once reset has emptied the holder, its destructor has nothing left to close, so the end of
    // file read below shows that reset itself closed the write end.
    writer.reset();
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(writer);
  }
  char byte = 0;
  EXPECT_EQ(::read(reader.get(), &byte, 1), 0);  // the write end is closed: end of file
  const int raw = reader.release();
  EXPECT_FALSE(reader);
  EXPECT_NE(::fcntl(raw, F_GETFD), -1);  // still open after release
  ::close(raw);
}

std::string outcome(const std::expected<UniqueFd, AppError>& r) { return r ? "ok" : r.error().message; }

TEST(OpenFolderNoLinks, ReachesRealFoldersAndRefusesALinkInAnyComponent) {
  test_support::TempTree tree;
  tree.dir("a/b");
  tree.file("a/file", "");
  // One link has a relative target, the other an absolute one leading back up the tree. Both
  // targets exist, so a refusal can come only from the link itself.
  ASSERT_EQ(::symlink("a", tree.path("link-a").c_str()), 0);
  ASSERT_EQ(::symlink(tree.path("a").c_str(), tree.path("a/b/up").c_str()), 0);
  const std::string loop = "Too many levels of symbolic links (os error 40)";
  // The path with an embedded NUL must be refused as a whole: a system call would stop at the NUL
  // and open "a" instead.
  const struct {
    std::string path;
    std::string outcome;
    std::string same_as;  // for "ok": the folder the handle must be
  } cases[] = {
      {tree.path("a/b"), "ok", tree.path("a/b")},
      {tree.root() + "//a/./b/", "ok", tree.path("a/b")},
      {"/", "ok", "/"},
      {tree.path("link-a"), loop, ""},
      {tree.path("link-a/b"), loop, ""},
      {tree.path("a/b/up/b"), loop, ""},
      {tree.path("a/file"), "Not a directory (os error 20)", ""},
      {tree.path("a/file/x"), "Not a directory (os error 20)", ""},
      {tree.path("a/missing"), "No such file or directory (os error 2)", ""},
      {"a/b", "Invalid argument (os error 22)", ""},
      {"", "Invalid argument (os error 22)", ""},
      {tree.path("a") + std::string("\0/b", 3), "Invalid argument (os error 22)", ""},
  };
  // Both ways of resolving must agree on each case, down to the error number.
  for (const NoLinkResolve how : {NoLinkResolve::kernel, NoLinkResolve::walk}) {
    for (const auto& c : cases) {
      const auto folder = open_folder_no_links(c.path, how);
      ASSERT_EQ(outcome(folder), c.outcome) << c.path << (how == NoLinkResolve::walk ? " (walk)" : "");
      if (!folder) continue;
      struct stat got {}, want {};
      ASSERT_EQ(::fstat(folder->get(), &got), 0);
      // Device and inode are compared because the path texts may differ for one folder, as with
      // "//a/./b/" and "a/b".
      ASSERT_EQ(::stat(c.same_as.c_str(), &want), 0);
      EXPECT_TRUE(got.st_dev == want.st_dev && got.st_ino == want.st_ino) << c.path;
      EXPECT_EQ(::fcntl(folder->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
  }
}

TEST(ReadUpTo, StopsAtTheLimitOrTheEnd) {
  test_support::TempTree tree;
  const std::string content(100'000, 'r');
  const std::string path = tree.file("f", content);
  // The limit is a cap, not an amount to expect: 100,001 on a file of 100,000 bytes returns the
  // whole file without an error.
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{99'999}, std::size_t{100'000},
                                  std::size_t{100'001}, std::size_t{1} << 30}) {
    // A fresh descriptor for each limit starts at offset 0, whatever the previous read consumed.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    const auto bytes = read_up_to(fd.get(), limit);
    ASSERT_TRUE(bytes) << limit;
    EXPECT_EQ(*bytes, content.substr(0, limit)) << limit;
  }
}

TEST(Xattrs, ListReadWriteAndRemove) {
  test_support::TempTree tree;
  const std::string path = tree.file("f", "");
  // Read-only is enough here: Linux checks write permission on the file for user attributes, not
  // the mode of the descriptor.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd);
  EXPECT_EQ(xattr_names(fd.get()).value(), std::vector<std::string>{});

  // The explicit length keeps the leading NUL, so a wrapper that treated values as C strings would
  // fail here.
  const std::string binary("\0\xFFx", 3);
  ASSERT_TRUE(write_xattr(fd.get(), "user.a", binary));
  ASSERT_TRUE(write_xattr(fd.get(), "user.empty", ""));
  auto names = xattr_names(fd.get()).value();
  // The system promises no order for attribute names.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"user.a", "user.empty"}));
  EXPECT_EQ(read_xattr(fd.get(), "user.a").value(), binary);
  // An attribute with an empty value is a success, distinct from an absent one, which is an error.
  EXPECT_EQ(read_xattr(fd.get(), "user.empty").value(), "");
  EXPECT_EQ(read_xattr(fd.get(), "user.none").error().message, "No data available (os error 61)");

  ASSERT_TRUE(remove_xattr(fd.get(), "user.a"));
  ASSERT_TRUE(remove_xattr(fd.get(), "user.a"));  // already gone: no error
  EXPECT_EQ(xattr_names(fd.get()).value(), std::vector<std::string>{"user.empty"});
}

TEST(AtCalls, WorkOnEntriesOfTheFolderHandle) {
  test_support::TempTree tree;
  tree.file("d/from", "x");
  const auto dir = open_folder_no_links(tree.path("d"));
  ASSERT_TRUE(dir);
  ASSERT_TRUE(rename_at(dir->get(), "from", "to"));
  EXPECT_EQ(test_support::TempTree::read(tree.path("d/to")), "x");
  EXPECT_EQ(rename_at(dir->get(), "from", "to").error().message, "No such file or directory (os error 2)");
  ASSERT_EQ(::symlink("to", tree.path("d/link").c_str()), 0);
  // The link's target is a regular file, so this holds only if the status is taken of the link
  // itself.
  EXPECT_TRUE(S_ISLNK(status_at(dir->get(), "link")->st_mode));
  EXPECT_EQ(open_at(dir->get(), "link", O_RDONLY | O_NOFOLLOW).error().message,
            "Too many levels of symbolic links (os error 40)");
  ASSERT_TRUE(unlink_at(dir->get(), "to"));
  EXPECT_EQ(status_at(dir->get(), "to").error().message, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tessary
