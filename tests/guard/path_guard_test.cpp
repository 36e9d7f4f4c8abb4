#include "guard/path_guard.h"

#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "guard/fixture.h"

namespace tessary {
namespace {

using test::register_scan;
using test::TempTree;

TEST(IsWithin, ComparesWholeComponents) {
  const struct {
    std::string_view path, root;
    bool within;
  } cases[] = {
      {"/projects/app/.env", "/projects/app", true},
      {"/projects/apple/.env", "/projects/app", false},
      {"/projects/app", "/projects/app", true},
      {"/projects/ap", "/projects/app", false},
      {"/projects/app/x/y/.env", "/projects/app", true},
      {"/projects/app.env", "/projects/app", false},
      {"/.env", "/", true},
      {"/a/.env", "/", true},
      {"/a/.env", "/b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_within(c.path, c.root), c.within) << c.path << " in " << c.root;
}

TEST(EnsureAllowedPath, TestsRootThenResolutionThenPlaceThenMembership) {
  TempTree tree;
  const std::string listed = tree.file("app/.env", "A=1\n");
  const std::string unlisted = tree.file("app/.env.local", "B=1\n");
  TempTree other;
  const std::string outside = other.file(".env", "C=1\n");
  const std::string missing = tree.path("app/.env.gone");

  AppState state;
  // No scan yet: refused before the path is even looked at.
  for (const auto& p : {listed, missing, std::string("relative"), std::string()}) {
    EXPECT_EQ(ensure_allowed_path(state, p).error(), AppError::invalid_root_path()) << p;
  }

  register_scan(state, tree.root(), {listed, outside});
  // What is admitted comes back as the canonical path that was checked, also
  // for other spellings of the same file, through a link included: that path,
  // not the one sent, is what the caller opens.
  ASSERT_EQ(::symlink("app", tree.path("alias").c_str()), 0);
  for (const auto& spelling : {listed, tree.path("app/../app//./.env"), tree.path("alias/.env")}) {
    const auto admitted = ensure_allowed_path(state, spelling);
    ASSERT_TRUE(admitted.has_value()) << spelling;
    EXPECT_EQ(*admitted, listed) << spelling;
  }

  const struct {
    std::string path;
    AppError error;
  } refused[] = {
      {missing, AppError::from_errno(ENOENT)},
      {listed + "/x", AppError::from_errno(ENOTDIR)},
      {listed + std::string("\0x", 2), AppError::from_errno(EINVAL)},
      {unlisted, AppError::path_not_allowed()},      // inside the root, not found by the scan
      {tree.path("app"), AppError::path_not_allowed()},
      {outside, AppError::path_not_allowed()},       // listed, but outside the root
  };
  for (const auto& c : refused) EXPECT_EQ(ensure_allowed_path(state, c.path).error(), c.error) << c.path;
}

TEST(EnsureAllowedPath, RefusesALinkInsideTheRootToAFileOutside) {
  TempTree tree;
  TempTree other;
  const std::string target = other.file(".env", "SECRET=1\n");
  const std::string link = tree.path(".env");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

  AppState state;
  // Even if both spellings were somehow listed, the real location decides.
  register_scan(state, tree.root(), {link, target});
  EXPECT_EQ(ensure_allowed_path(state, link).error(), AppError::path_not_allowed());
}

TEST(EnsureAllowedPath, AfterANewScanOnlyItsFilesAreAllowed) {
  TempTree first;
  TempTree second;
  const std::string a = first.file(".env", "");
  const std::string b = second.file(".env", "");
  AppState state;
  register_scan(state, first.root(), {a});
  EXPECT_TRUE(ensure_allowed_path(state, a).has_value());
  register_scan(state, second.root(), {b});
  EXPECT_EQ(ensure_allowed_path(state, a).error(), AppError::path_not_allowed());
  EXPECT_TRUE(ensure_allowed_path(state, b).has_value());
}

// Two registrations that each refuse `probe`: one lists it but has a root
// that does not hold it, the other has the root but does not list it. Only
// a mixed view (one's root with the other's set) would admit it.
TEST(EnsureAllowedPath, NeverSeesTheRootOfOneScanWithTheFilesOfAnother) {
  TempTree tree;
  const std::string probe = tree.file("app/.env", "");
  const std::string elsewhere = tree.file("other/.env", "");
  AppState state;
  register_scan(state, tree.root(), {elsewhere});

  std::atomic<bool> stop{false};
  std::thread scanner([&] {
    for (bool flip = false; !stop.load(); flip = !flip) {
      if (flip) {
        register_scan(state, tree.path("other"), {probe, elsewhere});
      } else {
        register_scan(state, tree.root(), {elsewhere});
      }
    }
  });

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
  int checks = 0;
  int admitted = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto result = ensure_allowed_path(state, probe);
    if (result.has_value()) {
      ++admitted;
    } else {
      EXPECT_EQ(result.error(), AppError::path_not_allowed());
    }
    ++checks;
  }
  stop = true;
  scanner.join();
  EXPECT_EQ(admitted, 0) << "out of " << checks << " checks";
  EXPECT_GT(checks, 100);
}

}  // namespace
}  // namespace tessary
