#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string_view>

#include "posix/file_time.h"
#include "posix/path_split.h"
#include "posix/unique_fd.h"

namespace tessary {
namespace {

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

}  // namespace
}  // namespace tessary
