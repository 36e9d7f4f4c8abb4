// Reads and writes reach only the file the guard checked: through an alias
// they work on the canonical file, and a link swapped into any component
// after the check stops the call before anything outside is read or written.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>
#include <variant>

#include "env_fixture.h"
#include "envfile/env_reader.h"
#include "envfile/env_writer.h"
#include "guard/path_guard.h"

namespace tessary {
namespace {

using namespace testing_support;

constexpr WriteOptions kBackup{true};
constexpr auto kLoop = "IoError: Too many levels of symbolic links (os error 40)";

// Every entry below `root`, with a file's bytes, a link's target, or "dir".
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) {
      entries[path] = "link to " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[path] = "dir";
    } else {
      entries[path] = read_bytes(path);
    }
  }
  return entries;
}

template <class T>
std::string outcome(const std::expected<T, AppError>& r) {
  return r ? "ok" : describe(r.error());
}

bool is_link(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(GuardedIo, SavingThroughAnAliasWritesTheCanonicalFileAndKeepsTheAlias) {
  TempTree tree;
  const std::string env = tree.file("app/.env", "OLD=1\n", 0640);
  tree.dir("links");
  const std::string file_alias = tree.path("links/.env.alias");
  const std::string folder_alias = tree.path("app-alias");
  ASSERT_EQ(::symlink(env.c_str(), file_alias.c_str()), 0);
  ASSERT_EQ(::symlink("app", folder_alias.c_str()), 0);
  AppState state;
  register_scan(state, tree.root(), {env});

  int saves = 0;
  for (const std::string& alias : {file_alias, folder_alias + "/.env"}) {
    const std::string content = "NEW=" + std::to_string(++saves) + "\n";
    ASSERT_EQ(outcome(write_env_file(state, alias, content, kBackup)), "ok") << alias;
    EXPECT_EQ(read_bytes(env), content);
    EXPECT_EQ(mode_of(env), 0640u);
  }
  EXPECT_TRUE(is_link(file_alias));
  EXPECT_TRUE(is_link(folder_alias));
  EXPECT_EQ(names_in(tree.path("links")), std::set<std::string>{".env.alias"});
  // The backups sit beside the file they copy, under its own name.
  std::multiset<std::string> backups;
  for (const auto& name : names_in(tree.path("app"))) {
    if (name == ".env") continue;
    EXPECT_TRUE(name.starts_with("..env.backup-")) << name;
    backups.insert(read_bytes(tree.path("app/" + name)));
  }
  EXPECT_EQ(backups, (std::multiset<std::string>{"OLD=1\n", "NEW=1\n"}));
}

// The checked file is root/a/b/.env; outside holds the same shape with other
// content. After the guard's check, one component is swapped for a link to
// its counterpart outside.
TEST(GuardedIo, ALinkSwappedInAfterTheCheckStopsTheCall) {
  const struct {
    std::string component;
  } components[] = {{"a"}, {"a/b"}, {"a/b/.env"}};
  for (const NoLinkResolve how : {NoLinkResolve::kernel, NoLinkResolve::walk}) {
    for (const auto& c : components) {
      for (const bool write : {false, true}) {
        SCOPED_TRACE(std::string(how == NoLinkResolve::kernel ? "openat2 " : "walk ") + c.component +
                     (write ? " write" : " read"));
        TempTree tree;
        TempTree outside;
        const std::string env = tree.file("a/b/.env", "INSIDE=1\n");
        outside.file("a/b/.env", "OUTSIDE=1\n");
        AppState state;
        register_scan(state, tree.root(), {env});
        const auto canonical = ensure_allowed_path(state, env);
        ASSERT_TRUE(canonical.has_value());

        const std::string swapped = tree.path(c.component);
        ASSERT_EQ(::rename(swapped.c_str(), (swapped + ".real").c_str()), 0);
        ASSERT_EQ(::symlink(outside.path(c.component).c_str(), swapped.c_str()), 0);
        const auto inside_before = snapshot(tree.root());
        const auto outside_before = snapshot(outside.root());

        const std::string got = write ? outcome(write_guarded_env_file(*canonical, "EVIL=1\n", kBackup, std::nullopt, how))
                                      : outcome(read_guarded_env_file(*canonical, env, how));
        EXPECT_EQ(got, kLoop);
        EXPECT_EQ(snapshot(outside.root()), outside_before);
        EXPECT_EQ(snapshot(tree.root()), inside_before);
      }
    }
  }
}

TEST(GuardedIo, SwappingTheFolderForALinkWhileCallsRepeatReachesNothingOutside) {
  TempTree tree;
  TempTree outside;
  const std::string env = tree.file("app/.env", "A=0\n");
  outside.file("app/.env", "SECRET=1\n");
  const auto outside_before = snapshot(outside.root());
  AppState state;
  register_scan(state, tree.root(), {env});

  const std::string folder = tree.path("app");
  const std::string aside = tree.path("app.real");
  const std::string link_target = outside.path("app");
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop) {
      if (::rename(folder.c_str(), aside.c_str()) != 0 || ::symlink(link_target.c_str(), folder.c_str()) != 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (::unlink(folder.c_str()) != 0 || ::rename(aside.c_str(), folder.c_str()) != 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });

  std::map<std::string, int> outcomes;
  int read_ok = 0, write_ok = 0, calls = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((calls < 3000 || read_ok == 0 || write_ok == 0 || outcomes.size() < 3) &&
         std::chrono::steady_clock::now() < deadline) {
    ++calls;
    if (calls % 2 == 0) {
      const auto doc = read_env_file(state, env);
      ++outcomes[outcome(doc)];
      if (doc) {
        ++read_ok;
        ASSERT_EQ(doc->lines.size(), 2u);
        ASSERT_TRUE(std::holds_alternative<KvLine>(doc->lines[0]));
        ASSERT_EQ(std::get<KvLine>(doc->lines[0]).key, "A") << "read something other than the checked file";
      }
    } else {
      const auto saved = write_env_file(state, env, "A=" + std::to_string(calls) + "\n", WriteOptions{calls % 3 == 0});
      ++outcomes[outcome(saved)];
      if (saved) ++write_ok;
    }
  }
  stop = true;
  swapper.join();

  std::string summary;
  for (const auto& [what, count] : outcomes) summary += what + ": " + std::to_string(count) + "; ";
  SCOPED_TRACE(summary);
  EXPECT_EQ(snapshot(outside.root()), outside_before);
  ASSERT_FALSE(is_link(folder)) << "the swapper stopped half way";
  // Every call had one of these answers: served from the checked file; the
  // guard resolving through the link to outside the root; the folder missing
  // mid-swap; or the link found after the check.
  for (const auto& [what, count] : outcomes) {
    EXPECT_TRUE(what == "ok" || what == "PathNotAllowed" || what == kLoop ||
                what == "IoError: No such file or directory (os error 2)")
        << what;
  }
  EXPECT_GT(read_ok, 0);
  EXPECT_GT(write_ok, 0);
  EXPECT_GE(outcomes.size(), 3u);
  // Only the target and the backups of the successful saves are left.
  for (const auto& name : names_in(folder)) {
    EXPECT_TRUE(name == ".env" || name.starts_with("..env.backup-")) << name;
  }
  std::cout << "[ outcomes ] " << calls << " calls: " << summary << "\n";
}

}  // namespace
}  // namespace tessary
