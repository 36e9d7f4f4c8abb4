/*
 * Runs scan_env_files on real temporary trees and checks both the returned groups and what the
 * scan registers in AppState: the scan root and the set of allowed files. A successful scan
 * replaces both values, while a failed or canceled one leaves them as they were. Helpers turn
 * results into short texts, which makes failures readable and lets child processes hand their
 * findings back as a string. Children are used where a test needs reduced permissions or a lower
 * handle limit.
 */
#include "scanner/scan.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "guard/path_id.h"
#include "scan_fixture.h"

namespace tessary {
namespace {

using namespace testing_support;

// One line per group: its name, its folder below `root`, and its files.
std::vector<std::string> outline(const ScanResult& result, const std::string& root) {
  std::vector<std::string> lines;
  for (const auto& group : result.groups) {
    // substr throws when its start lies past the end, so the start is capped at the path's length.
    // With root "/t/x" the group "/t/x/app" is shown as "/app", and the root's own group as an
    // empty text.
    std::string line = group.name + " @" + group.root_path.substr(std::min(root.size(), group.root_path.size())) + ":";
    for (const auto& file : group.env_files) line += " " + file.file_name;
    lines.push_back(line);
  }
  return lines;
}

// Comparing this text instead of has_value() makes a failing assertion print the error itself.
std::string outcome(const std::expected<ScanResult, AppError>& r) {
  return r ? "ok" : describe(r.error());
}

std::string registered_root(AppState& state) {
  std::scoped_lock lock(state.scan_root.mutex);
  return state.scan_root.value.value_or("<none>");
}

// Returns a copy, made while the lock is still held, so callers can compare it without holding the
// mutex.
std::unordered_set<std::string> registered_files(AppState& state) {
  std::scoped_lock lock(state.allowed_files.mutex);
  return state.allowed_files.value;
}

// GoogleTest builds a new fixture object for each test, so neither the tree nor the registration
// carries over from one test to the next.
class ScanEnvFiles : public ::testing::Test {
 protected:
  TempTree tree;
  AppState state;
};

TEST_F(ScanEnvFiles, DescribesEachFileAndRegistersRootAndFiles) {
  const std::string env = tree.file(".env", "A=1\n");
  const std::string local = tree.file("api/.env.local", "B=22\n");
  tree.file("api/.envrc", "decoy");
  // The odd nanoseconds show that times are cut down to whole milliseconds and not rounded:
  // 123'999'999 ns gives 123, hence the expected 1'700'000'000'123.
  set_mtime(local, 1'700'000'000, 123'999'999);

  const auto result = scan_env_files(state, tree.root() + "/api/..");  // canonicalised
  ASSERT_EQ(outcome(result), "ok");
  const std::string api = tree.path("api");
  const std::string root_name = tree.root().substr(tree.root().rfind('/') + 1);
  const ScanResult expected{
      .root_path = tree.root(),
      .groups = {
          {.id = hash_path(tree.root()),
           .name = root_name,
           .root_path = tree.root(),
           .env_files = {{.id = hash_path(env), .absolute_path = env, .file_name = ".env",
                          .folder_path = tree.root(), .size = 4, .modified_at = result->groups[0].env_files[0].modified_at}},
           .project_files = {}},
          {.id = hash_path(api),
           .name = "api",
           .root_path = api,
           .env_files = {{.id = hash_path(local), .absolute_path = local, .file_name = ".env.local",
                          .folder_path = api, .size = 5, .modified_at = 1'700'000'000'123}},
           .project_files = {}},
      },
      .skipped = {},
      .skipped_count = 0};
  EXPECT_EQ(*result, expected);
  // The expected value above copies this time from the result, so that comparison cannot judge it.
  // This bound does: a time given in seconds would be about a thousand times too small.
  EXPECT_GT(result->groups[0].env_files[0].modified_at, 1'700'000'000'000);
  EXPECT_EQ(registered_root(state), tree.root());
  EXPECT_EQ(registered_files(state), (std::unordered_set<std::string>{env, local}));
}

TEST_F(ScanEnvFiles, ReportsOnlyRegularFilesWithEnvNames) {
  for (const char* name : {".env", ".env.local", ".env.production", ".env..x", ".env.", ".envrc", "env", ".ENV",
                           "x.env", ".env-local", ".env.a\nb", ".env.\xFF"}) {
    tree.file(std::string("app/") + name, "");
  }
  tree.dir("app/.env.d");  // a folder with an env name is not a file
  const auto result = scan_env_files(state, tree.root());
  ASSERT_EQ(outcome(result), "ok");
  // The files are sorted by bytes after ".env.": '.' comes before 'l', 'l' before 'p', and the
  // replacement character, starting with 0xEF, comes last. That is why the file with the raw byte
  // sits at index 4 below.
  EXPECT_EQ(outline(*result, tree.root()),
            std::vector<std::string>{"app @/app: .env .env..x .env.local .env.production .env.\xEF\xBF\xBD"});
  const EnvFileRef& odd = result->groups[0].env_files[4];
  // The path in the result is text with the bad byte replaced, so it no longer names the file on
  // disk. The id is still hashed from the raw path.
  EXPECT_EQ(odd.absolute_path, tree.path("app/.env.\xEF\xBF\xBD"));
  EXPECT_EQ(odd.id, hash_path(tree.path("app/.env.\xFF")));
  // The registered set keeps the raw bytes, which is what the guard resolves.
  EXPECT_TRUE(registered_files(state).contains(tree.path("app/.env.\xFF")));
}

TEST_F(ScanEnvFiles, PrunesExactlyTheIgnoredFolderNames) {
  for (const char* ignored : {"node_modules", ".git", "dist", "build", "target", ".next", ".turbo", ".cache"}) {
    tree.file(std::string("app/") + ignored + "/.env", "");
    // The deeper file shows that the whole subtree is dropped, not just the files directly in the
    // ignored folder.
    tree.file(std::string("app/") + ignored + "/deeper/.env", "");
  }
  tree.file("app/src/node_modules/pkg/.env", "");
  for (const char* walked : {"Build", ".GIT", ".github", "node_modules.bak", "dist\xFF"}) {
    tree.file(std::string("app/") + walked + "/.env", "");
  }
  // An ignored name on a regular file must not prune anything, so the .env beside it is still
  // found.
  tree.file("lib/dist", "a file named like an ignored folder");
  tree.file("lib/.env", "");
  const auto result = scan_env_files(state, tree.root());
  ASSERT_EQ(outcome(result), "ok");
  // "app" itself has no group, since it holds no env file directly, and "app/src" has none because
  // its only env file lies under node_modules.
  EXPECT_EQ(outline(*result, tree.root()),
            (std::vector<std::string>{"app/.GIT @/app/.GIT: .env", "app/.github @/app/.github: .env",
                                      "app/Build @/app/Build: .env", "app/dist\xEF\xBF\xBD @/app/dist\xEF\xBF\xBD: .env",
                                      "app/node_modules.bak @/app/node_modules.bak: .env", "lib @/lib: .env"}));
}

TEST_F(ScanEnvFiles, RootWithAnIgnoredNameGivesNothingButIsRegistered) {
  const std::string first = tree.file("app/.env", "");
  // This first scan leaves one registered file, so the empty set checked at the end proves that
  // the second scan replaced it and did not merely add nothing.
  ASSERT_EQ(outcome(scan_env_files(state, tree.path("app"))), "ok");
  ASSERT_EQ(registered_files(state).size(), 1u);

  tree.file("build/.env", "");
  // The ignore rule applies to the root too, yet the scan counts as a success. It therefore
  // registers the new root with an empty file set, and the file from the first scan is no longer
  // allowed.
  const auto result = scan_env_files(state, tree.path("build"));
  ASSERT_EQ(outcome(result), "ok");
  EXPECT_EQ(result->root_path, tree.path("build"));
  EXPECT_TRUE(result->groups.empty());
  EXPECT_EQ(registered_root(state), tree.path("build"));
  EXPECT_TRUE(registered_files(state).empty());
}

TEST_F(ScanEnvFiles, RootThatIsAnEnvFileIsItsOwnRootAndOnlyFile) {
  const std::string env = tree.file("app/.env.local", "X=1\n");
  const auto result = scan_env_files(state, env);
  ASSERT_EQ(outcome(result), "ok");
  EXPECT_EQ(result->root_path, env);
  // The group is the file's parent folder although the scan root is the file itself, so here the
  // group's path is shorter than the result's root_path.
  EXPECT_EQ(outline(*result, tree.root()), std::vector<std::string>{"app @/app: .env.local"});
  EXPECT_EQ(result->groups[0].env_files[0].folder_path, tree.path("app"));
  EXPECT_EQ(registered_root(state), env);
  EXPECT_EQ(registered_files(state), std::unordered_set<std::string>{env});

  // A root that is a regular file without an env name is no error either; it simply gives no
  // groups.
  const auto other = scan_env_files(state, tree.file("app/README", ""));
  ASSERT_EQ(outcome(other), "ok");
  EXPECT_TRUE(other->groups.empty());
}

TEST_F(ScanEnvFiles, PassesOverLinksAndSpecialFiles) {
  // The link targets live in a tree of their own, so their .env could only turn up in the result
  // if a link were followed.
  TempTree outside;
  const std::string target = outside.file("real/.env", "");
  tree.file("app/.env.real", "");
  make_symlink(target, tree.path("app/.env"));                  // a link named .env
  make_symlink(outside.path("real"), tree.path("app/linked"));  // a folder only reachable through a link
  make_symlink(tree.path("app/nowhere"), tree.path("app/.env.dangling"));
  make_symlink(tree.path("app/loop-b"), tree.path("app/loop-a"));
  make_symlink(tree.path("app/loop-a"), tree.path("app/loop-b"));
  make_symlink(tree.root(), tree.path("app/up"));               // a cycle, if links were followed
  make_fifo(tree.path("app/.env.fifo"));
  make_socket(tree.path("app/.env.sock"));

  const auto result = scan_env_files(state, tree.root());
  ASSERT_EQ(outcome(result), "ok");
  // The one regular file shows that the walk went through the folder despite the links, the fifo
  // and the socket, none of which is reported or fails the scan.
  EXPECT_EQ(outline(*result, tree.root()), std::vector<std::string>{"app @/app: .env.real"});
}

TEST_F(ScanEnvFiles, ListsTheProjectFilesDirectlyInEachGroupsFolder) {
  tree.file(".env", "");
  tree.file("requirements.txt", "");
  tree.file("app/.env.local", "");
  tree.file("app/package.json", "{}");
  tree.file("app/docker-compose.yml", "");
  make_symlink(tree.path("app/nowhere"), tree.path("app/go.mod"));  // a link counts by its own type,
  make_symlink(tree.path("app/src"), tree.path("app/Pipfile"));     // dangling or pointing at a folder
  // A fifo is neither a regular file nor a link, so compose.yaml is missing from the expected list
  // for "/app" although the name is right.
  make_fifo(tree.path("app/compose.yaml"));
  for (const char* decoy : {"app/Setup.py", "app/Pipfile.lock", "app/package.json.bak"}) tree.file(decoy, "");
  tree.file("app/src/setup.py", "");  // a subfolder's, and that subfolder is no group
  // A folder named like a project file is not one, but a group of its own.
  tree.file("app/pyproject.toml/.env", "");
  tree.file("app/pyproject.toml/compose.yml", "");
  tree.file("bare/.env", "");
  tree.file("tools/setup.py", "");  // no env files, no group

  const auto result = scan_env_files(state, tree.root());
  ASSERT_EQ(outcome(result), "ok");
  std::map<std::string, std::vector<std::string>> listed;
  // Keys are paths below the scanned root, so the root's own group has the empty key. Looking
  // groups up by path keeps this test independent of their order; the file names inside each list
  // must still come in table order.
  for (const auto& group : result->groups) listed[group.root_path.substr(tree.root().size())] = group.project_files;
  EXPECT_EQ(listed, (std::map<std::string, std::vector<std::string>>{
                        {"", {"requirements.txt"}},
                        {"/app", {"package.json", "Pipfile", "go.mod", "docker-compose.yml"}},
                        {"/app/pyproject.toml", {"compose.yml"}},
                        {"/bare", {}},
                    }));
}

TEST_F(ScanEnvFiles, RootThatCannotBeResolvedFailsAndKeepsTheRegistration) {
  const std::string env = tree.file("app/.env", "");
  // A good scan comes first, so that there is a registration each failing scan below could damage.
  ASSERT_EQ(outcome(scan_env_files(state, tree.root())), "ok");

  // The last root holds a NUL followed by "/elsewhere", 11 bytes in all. Passed on as a C string
  // it would end at the NUL and name the existing tree root, so the scan has to refuse it with
  // "Invalid argument" instead of scanning another path than the one given.
  const struct {
    std::string root;
    std::string error;
  } cases[] = {
      {tree.path("missing"), "IoError: No such file or directory (os error 2)"},
      {"", "IoError: No such file or directory (os error 2)"},
      {tree.path("app/.env/x"), "IoError: Not a directory (os error 20)"},
      {tree.root() + std::string("\0/elsewhere", 11), "IoError: Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(scan_env_files(state, c.root)), c.error) << c.root;
    // Checked after every case, because a scan that registered its root before resolving it would
    // already have lost the earlier one.
    EXPECT_EQ(registered_root(state), tree.root());
    EXPECT_EQ(registered_files(state), std::unordered_set<std::string>{env});
  }
}

TEST_F(ScanEnvFiles, CancelBeforeTheScanIsForgotten) {
  tree.file(".env", "");
  // A request left over from before the scan must not end it: the flag is cleared when a scan
  // starts, so only requests made during the walk count.
  state.cancel_requested.store(true);
  const auto result = scan_env_files(state, tree.root());
  ASSERT_EQ(outcome(result), "ok");
  EXPECT_EQ(result->groups.size(), 1u);
}

TEST_F(ScanEnvFiles, CancelDuringTheWalkEndsItAndKeepsTheRegistration) {
  const std::string env = tree.file("first/.env", "");
  // A deep chain keeps the walk busy for a good while (a folder opened per
  // item), so the other thread's next request lands while it runs, right
  // after the scan clears the flag at its start.
  ScratchDir big;
  std::ofstream(big.path(".env")) << "";
  make_chain(big.root(), 3000, ".env");

  // On a loaded machine the canceller may not be scheduled at all while a
  // walk runs; such a walk ends "ok" and proves nothing, so it is tried
  // again (from the first registration) a few times. A scan that never
  // heeds the flag still fails every try.
  std::string canceled;
  for (int attempt = 0; attempt < 20 && canceled.empty(); ++attempt) {
    ASSERT_EQ(outcome(scan_env_files(state, tree.path("first"))), "ok");
    // running holds the scan back until the canceller thread has started, and done tells that
    // thread to stop.
    std::atomic<bool> running{false}, done{false};
    std::thread canceller([&] {
      // The flag is set over and over because the scan clears it at its start; a single request
      // could come too early and be wiped out.
      running.store(true);
      while (!done.load()) state.cancel_requested.store(true, std::memory_order_release);
    });
    while (!running.load()) std::this_thread::yield();
    const auto result = scan_env_files(state, big.root());
    // This has to come before the join, since the canceller loops until it sees done and the join
    // would otherwise never return.
    done.store(true);
    canceller.join();
    // Whatever is not "ok" is kept, so a scan that fails for another reason ends the retries and
    // shows up in the comparison with "ScanCanceled" below.
    if (outcome(result) != "ok") canceled = outcome(result);
  }

  EXPECT_EQ(canceled, "ScanCanceled");
  EXPECT_EQ(registered_root(state), tree.path("first"));
  EXPECT_EQ(registered_files(state), std::unordered_set<std::string>{env});
  // The 3000 levels of "/d" add 6000 bytes to the path, more than PATH_MAX on Linux, so the chain
  // is taken down through short paths before the destructor of big removes the rest.
  remove_chain(big.root(), ".env");
}

// The outcome of a scan as text, for comparing what an unprivileged child
// saw: the groups, the skipped folders (sorted, below `root`) with their
// count, and whether the registered set is exactly the reported files.
std::string summary(AppState& state, const std::expected<ScanResult, AppError>& result, const std::string& root) {
  if (!result) return outcome(result);
  std::string out;
  std::unordered_set<std::string> reported;
  for (const auto& line : outline(*result, root)) out += line + "\n";
  for (const auto& group : result->groups) {
    // The registered set holds raw paths and absolute_path is text, so this comparison only works
    // for trees whose names are valid UTF-8.
    for (const auto& file : group.env_files) reported.insert(file.absolute_path);
  }
  std::vector<std::string> skipped;
  for (const auto& folder : result->skipped) skipped.push_back(folder.substr(std::min(root.size(), folder.size())));
  // Sorting makes the text independent of the order in which the walk came across the unreadable
  // folders.
  std::sort(skipped.begin(), skipped.end());
  out += "skipped";
  for (const auto& folder : skipped) out += " " + folder;
  out += " (" + std::to_string(result->skipped_count) + ")\n";
  out += registered_root(state) == result->root_path && registered_files(state) == reported ? "registered as reported"
                                                                                                : "registered otherwise";
  return out;
}

TEST_F(ScanEnvFiles, FoldersThatCannotBeReadAreSkippedAndReported) {
  tree.file("app/.env", "");
  tree.file("app/deep/er/.env", "");
  tree.file("app/locked/.env", "");
  tree.file("app/node_modules/.env", "");
  // Listable but not searchable: its names can be read, its entries not.
  tree.file("app/listonly/.env", "");
  tree.file("app/listonly/.env.local", "");
  tree.file("app/listonly/sub/.env", "");
  tree.file("other/dist/.env", "");
  // Mode 0444 allows listing a folder but lacks the execute bit needed to look up its entries. The
  // modes are set after the files are made, since an unprivileged user could not create anything
  // in these folders afterwards.
  for (const auto& [folder, mode] : {std::pair{"app/locked", 0}, {"app/node_modules", 0}, {"other/dist", 0},
                                     {"app/listonly", 0444}}) {
    ASSERT_EQ(::chmod(tree.path(folder).c_str(), static_cast<mode_t>(mode)), 0) << folder;
  }
  // A process running as root is not held back by permission bits, so the scans run in an
  // unprivileged child. The state is created there as well, and only the finished text comes back.
  const std::string report = run_as_nobody([&] {
    AppState child;
    std::string out;
    // The three roots share one state, so each "registered as reported" also shows that the
    // previous root and files were replaced. Of these roots "app/locked" cannot be read itself:
    // the scan still succeeds, with the root as its one skipped folder.
    for (const char* root : {"app", "other", "app/locked"}) {
      out += std::string("[") + root + "]\n" + summary(child, scan_env_files(child, tree.path(root)), tree.root()) + "\n";
    }
    return out;
  });
  // Ignored folders are dropped before they are opened, so they are never
  // reported; a folder whose files cannot be looked up counts once.
  EXPECT_EQ(report,
            "[app]\napp @/app: .env\ndeep/er @/app/deep/er: .env\n"
            "skipped /app/listonly /app/listonly/sub /app/locked (3)\nregistered as reported\n"
            "[other]\nskipped (0)\nregistered as reported\n"
            "[app/locked]\nskipped /app/locked (1)\nregistered as reported\n");
}

TEST_F(ScanEnvFiles, ManySkippedFoldersListTheFirstTwentyAndCountThemAll) {
  // This must stay above 20, the number of folders listed by name; otherwise the list and the
  // count would agree and the cap would go untested.
  constexpr int kLocked = 25;
  std::set<std::string> locked;
  for (int i = 0; i < kLocked; ++i) {
    const std::string folder = "locked/f" + std::to_string(i);
    tree.file(folder + "/.env", "");
    ASSERT_EQ(::chmod(tree.path(folder).c_str(), 0), 0);
    locked.insert(tree.path(folder));
  }
  tree.file("found/.env", "");
  const std::string report = run_as_nobody([&] {
    AppState child;
    const auto result = scan_env_files(child, tree.root());
    if (!result) return outcome(result);
    const std::set<std::string> listed(result->skipped.begin(), result->skipped.end());
    // std::includes needs both ranges sorted, which std::set guarantees. Which twenty folders are
    // listed depends on the walk, so the test only asks that they are distinct and all come from
    // the locked ones.
    const bool all_locked = std::includes(locked.begin(), locked.end(), listed.begin(), listed.end());
    return std::to_string(result->skipped.size()) + " listed, " + std::to_string(listed.size()) + " distinct, " +
           (all_locked ? "all locked" : "not all locked") + ", " + std::to_string(result->skipped_count) +
           " in all; " + outline(*result, tree.root()).at(0);
  });
  EXPECT_EQ(report, "20 listed, 20 distinct, all locked, 25 in all; found @/found: .env");
}

TEST_F(ScanEnvFiles, RunningOutOfHandlesFailsTheScanInsteadOfSkipping) {
  tree.file("a/b/c/.env", "");
  // The limit applies to the whole process, so it is lowered in a child and cannot starve the
  // tests that follow.
  const std::string report = run_in_child([&] {
    // Leave room for exactly one more handle: the root's.
    const int lowest_free = ::open("/dev/null", O_RDONLY);
    ::close(lowest_free);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // open returns the lowest free number, and the limit is one more than the highest number
    // allowed. If 5 is free, a limit of 6 leaves just descriptor 5: the root takes it, and opening
    // "a" fails with error 24.
    limit.rlim_cur = static_cast<rlim_t>(lowest_free) + 1;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit failed");
    AppState child;
    return outcome(scan_env_files(child, tree.root())) + "\n" + registered_root(child);
  });
  EXPECT_EQ(report, "IoError: IO error for operation on " + tree.path("a") + ": Too many open files (os error 24)\n<none>");
}

// Entries that vanish while the walk runs (a build cleaning up, say) are
// neither reported nor counted as unreadable, and never fail the scan.
TEST_F(ScanEnvFiles, EntriesVanishingDuringTheWalkAreLeftOut) {
  for (int i = 0; i < 30; ++i) tree.file("stable/s" + std::to_string(i) + "/.env", "");
  std::atomic<bool> done{false};
  // Folders made and removed in batches, so that a walk often lists some
  // that are gone by the time it gets to them.
  std::thread churn([&] {
    while (!done.load()) {
      for (int i = 0; i < 40; ++i) {
        const std::string folder = tree.path("churn/c" + std::to_string(i));
        std::filesystem::create_directories(folder + "/inner");
        std::ofstream(folder + "/.env") << "";
        std::ofstream(folder + "/inner/.env") << "";
      }
      // The error_code overload keeps a failed removal from throwing; an exception leaving the
      // thread's function would end the whole test program.
      std::error_code ec;
      for (int i = 0; i < 40; ++i) std::filesystem::remove_all(tree.path("churn/c" + std::to_string(i)), ec);
    }
  });
  // Problems are counted and checked after the join. An ASSERT inside the loop would return while
  // churn is still joinable, and destroying a joinable thread terminates the program.
  std::size_t failures = 0, with_skips = 0;
  for (int i = 0; i < 300; ++i) {
    const auto result = scan_env_files(state, tree.root());
    if (!result) {
      ++failures;
    } else if (result->skipped_count != 0) {
      ++with_skips;
    }
  }
  done.store(true);
  churn.join();
  EXPECT_EQ(failures, 0u);
  EXPECT_EQ(with_skips, 0u);
}

TEST_F(ScanEnvFiles, ModificationTimeBeforeTheEpochIsZero) {
  // Half a second into the day before the epoch is a negative time, which is reported as 0 and
  // must not wrap around to a huge value.
  set_mtime(tree.file(".env.old", ""), -86'400, 500'000'000);
  // 999'999 ns is one nanosecond short of a millisecond, so this time is after the epoch and still
  // comes out as 0.
  set_mtime(tree.file(".env.edge", ""), 0, 999'999);
  const auto result = scan_env_files(state, tree.root());
  ASSERT_EQ(outcome(result), "ok");
  ASSERT_EQ(result->groups.size(), 1u);
  for (const auto& file : result->groups[0].env_files) EXPECT_EQ(file.modified_at, 0) << file.file_name;
}

TEST_F(ScanEnvFiles, DeepFolderChainsAreWalkedWithoutExhaustingAnything) {
  // Each level adds two bytes, so the deepest path exceeds 20'000 bytes. A walk that kept a handle
  // open per level would need ten thousand of them at once.
  constexpr int kDepth = 10'000;
  ScratchDir scratch;
  std::filesystem::create_directories(scratch.path("shallow"));
  std::ofstream(scratch.path("shallow/.env")) << "";
  std::filesystem::create_directory(scratch.path("chain"));
  make_chain(scratch.path("chain"), kDepth, "");
  const auto result = scan_env_files(state, scratch.root());
  ASSERT_EQ(outcome(result), "ok");
  // The first chain holds no env file, so it adds no group; it only has to be walked to its end
  // without an error.
  EXPECT_EQ(outline(*result, scratch.root()), std::vector<std::string>{"shallow @/shallow: .env"});
  remove_chain(scratch.path("chain"), "");

  // An env file at the bottom, its path far beyond what one path call
  // takes, is found and registered as walked.
  make_chain(scratch.path("chain"), kDepth, ".env", "DEEP=1\n");
  std::string folder = scratch.path("chain");
  for (int i = 0; i < kDepth; ++i) folder += "/d";
  ASSERT_GT(folder.size(), static_cast<std::size_t>(PATH_MAX));
  const auto deep = scan_env_files(state, scratch.root());
  ASSERT_EQ(outcome(deep), "ok");
  ASSERT_EQ(deep->groups.size(), 2u);
  // "chain" sorts before "shallow", so the deep folder is the first group.
  const EnvFileRef& file = deep->groups[0].env_files.at(0);
  EXPECT_EQ(deep->groups[0].root_path, folder);
  EXPECT_EQ(file.absolute_path, folder + "/.env");
  EXPECT_EQ(file.folder_path, folder);
  EXPECT_EQ(file.id, hash_path(folder + "/.env"));
  EXPECT_EQ(file.size, 7u);
  // The empty skip list matters as much as the found file: a walk that gave up on overlong paths
  // could still succeed by counting those folders as skipped.
  EXPECT_TRUE(summary(state, deep, scratch.root()).ends_with("\nskipped (0)\nregistered as reported"));
  remove_chain(scratch.path("chain"), ".env");
}

}  // namespace
}  // namespace tessary
