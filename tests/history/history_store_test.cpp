#include "history/history_store.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../envfile/env_fixture.h"
#include "digest/sha256.h"
#include "history/version_file.h"

namespace tessary {
namespace {

using namespace testing_support;

std::string outcome(const auto& r) { return r ? "ok" : describe(r.error()); }

std::vector<std::string> ids_of(const std::vector<HistoryVersion>& versions) {
  std::vector<std::string> ids;
  for (const auto& v : versions) ids.push_back(v.id);
  return ids;
}

class History : public ::testing::Test {
 protected:
  TempTree tree;
  std::string folder = tree.path("data/tessary/history");
  HistoryStore store{folder};
  const std::string file = "/projects/app/.env";

  std::string file_folder() const { return folder + "/" + sha256_hex(file); }
  std::vector<HistoryVersion> list() {
    auto versions = store.list(file);
    EXPECT_TRUE(versions) << describe(versions.error());
    return versions ? *versions : std::vector<HistoryVersion>{};
  }
};

TEST_F(History, KeepsNewestFirstWithinTheLimitPrivately) {
  ASSERT_TRUE(store.keep(file, "A=1\n", 1000, 3));
  ASSERT_TRUE(store.keep(file, "A=2\n", 3000, 3));
  ASSERT_TRUE(store.keep(file, "A=3\n", 2000, 3));
  auto fourth = store.keep(file, "A=4\n", 4000, 3);
  ASSERT_TRUE(fourth) << describe(fourth.error());
  EXPECT_EQ(fourth->path, file);
  EXPECT_EQ(fourth->size, 4u);
  EXPECT_EQ(fourth->content_hash, "sha256:" + sha256_hex("A=4\n"));

  // The oldest went, by the time it was kept, not by the order of keeping.
  const auto versions = list();
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_EQ(versions[0].kept_at, 4000);
  EXPECT_EQ(versions[1].kept_at, 3000);
  EXPECT_EQ(versions[2].kept_at, 2000);
  for (const auto& [version, text] : {std::pair{versions[0], "A=4\n"}, {versions[1], "A=2\n"}, {versions[2], "A=3\n"}}) {
    auto read = store.read(file, version.id);
    ASSERT_TRUE(read) << describe(read.error());
    EXPECT_EQ(*read, text);
  }

  // On disk: private folders and files, three versions and the index,
  // no temporary file left, and the history of another file apart.
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(file_folder()), 0700u);
  std::set<std::string> expected{"index.json"};
  for (const auto& v : versions) expected.insert(v.id + ".version");
  EXPECT_EQ(names_in(file_folder()), expected);
  for (const auto& name : expected) EXPECT_EQ(mode_of(file_folder() + "/" + name), 0600u) << name;
  EXPECT_TRUE(store.list("/projects/app/.env.local")->empty());
}

TEST_F(History, TheSameContentAsTheNewestIsNotKeptTwice) {
  auto first = store.keep(file, "A=1\n", 1000);
  auto again = store.keep(file, "A=1\n", 2000);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(*again, *first);
  ASSERT_TRUE(store.keep(file, "A=2\n", 3000));
  ASSERT_TRUE(store.keep(file, "A=1\n", 4000));  // older content, newer save: kept
  EXPECT_EQ(list().size(), 3u);
}

TEST_F(History, DeletesOneVersionOrAll) {
  const auto a = *store.keep(file, "A=1\n", 1000);
  const auto b = *store.keep(file, "A=2\n", 2000);
  ASSERT_TRUE(store.keep("/projects/other/.env", "B=1\n", 1000));

  ASSERT_EQ(outcome(store.remove(file, a.id)), "ok");
  EXPECT_EQ(ids_of(list()), std::vector<std::string>{b.id});
  EXPECT_EQ(outcome(store.read(file, a.id)), "IoError: No such file or directory (os error 2)");
  EXPECT_EQ(outcome(store.remove(file, a.id)), "IoError: No such file or directory (os error 2)");

  // The last version takes the file's folder with it.
  ASSERT_EQ(outcome(store.remove(file, b.id)), "ok");
  EXPECT_FALSE(std::filesystem::exists(file_folder()));

  ASSERT_TRUE(store.keep(file, "A=3\n", 3000));
  ASSERT_TRUE(store.keep(file, "A=4\n", 4000));
  ASSERT_EQ(outcome(store.remove_all(file)), "ok");
  EXPECT_TRUE(list().empty());
  EXPECT_FALSE(std::filesystem::exists(file_folder()));
  EXPECT_EQ(outcome(store.remove_all(file)), "ok");
  EXPECT_EQ(store.list("/projects/other/.env")->size(), 1u);
}

// Ids come from the page: only what the store makes is ever used as a name.
TEST_F(History, RefusesIdsItDidNotMake) {
  const auto kept = *store.keep(file, "A=1\n", 1000);
  std::filesystem::create_directories(tree.path("data/secret"));
  for (const std::string& id : std::vector<std::string>{"", "..", "../../secret", "index", kept.id + "/..", kept.id.substr(1),
                               kept.id + "0", "000000000000100A-" + kept.id.substr(17)}) {
    EXPECT_FALSE(is_version_id(id)) << id;
    EXPECT_EQ(outcome(store.read(file, id)), "IoError: No such file or directory (os error 2)") << id;
    EXPECT_EQ(outcome(store.remove(file, id)), "IoError: No such file or directory (os error 2)") << id;
  }
  EXPECT_EQ(list().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(tree.path("data/secret")));
}

TEST_F(History, RebuildsADamagedIndexFromTheVersionFiles) {
  ASSERT_TRUE(store.keep(file, "A=1\n", 1000));
  ASSERT_TRUE(store.keep(file, "A=2\n", 2000));
  const auto before = list();
  const std::string index = file_folder() + "/index.json";
  const std::string damages[] = {"", "{not json", R"({"path":"/x","versions":[]})",
                                 R"({"path":"/projects/app/.env","versions":[{"id":"x"}]})"};
  for (const std::string& damage : damages) {
    std::ofstream(index, std::ios::trunc) << damage;
    EXPECT_EQ(list(), before) << damage;
    // Written back whole.
    EXPECT_NE(read_bytes(index), damage);
  }
  std::filesystem::remove(index);
  EXPECT_EQ(list(), before);

  // A version file removed by hand: the index no longer matches the folder.
  std::filesystem::remove(file_folder() + "/" + before[0].id + ".version");
  EXPECT_EQ(ids_of(list()), std::vector<std::string>{before[1].id});

  // A version file whose bytes were changed is refused, not shown as kept.
  const std::string version = file_folder() + "/" + before[1].id + ".version";
  std::string bytes = read_bytes(version);
  bytes.back() = '9';
  std::ofstream(version, std::ios::trunc | std::ios::binary) << bytes;
  EXPECT_EQ(outcome(store.read(file, before[1].id)), "IoError: the kept version is damaged");

  // Every file with history, found again from its folder.
  ASSERT_TRUE(store.keep("/projects/other/.env", "B=1\n", 5000));
  auto files = store.files();
  ASSERT_TRUE(files);
  std::set<std::string> paths;
  for (const auto& f : *files) paths.insert(f.path + ":" + std::to_string(f.versions) + ":" + std::to_string(f.newest_at));
  EXPECT_EQ(paths, (std::set<std::string>{file + ":1:1000", "/projects/other/.env:1:5000"}));
}

TEST_F(History, NoFolderYetIsNoHistory) {
  EXPECT_TRUE(list().empty());
  EXPECT_TRUE(store.files()->empty());
  EXPECT_EQ(outcome(store.remove_all(file)), "ok");
  EXPECT_FALSE(std::filesystem::exists(tree.path("data")));
}

// The suite runs as root: the folder is made unwritable for the user who keeps.
TEST_F(History, AFolderThatCannotBeWrittenFailsAndLeavesNothing) {
  ASSERT_TRUE(store.keep(file, "A=1\n", 1000));
  ::chmod(tree.root().c_str(), 0755);
  for (const char* dir : {"data", "data/tessary"}) ::chmod(tree.path(dir).c_str(), 0755);
  // The history folder is root's and 0700: nobody can neither enter nor make it.
  const std::string got = run_as_nobody([&] {
    HistoryStore theirs(folder);
    return outcome(theirs.keep(file, "A=2\n", 2000));
  });
  EXPECT_EQ(got, "IoError: Permission denied (os error 13)");
  EXPECT_EQ(list().size(), 1u);

  // A data folder nobody can write: the history folder cannot be made.
  const std::string fresh = run_as_nobody([&] {
    HistoryStore theirs(tree.path("data/tessary/other-history"));
    auto kept = theirs.keep(file, "A=2\n", 2000);
    return kept ? std::string("ok") : describe(kept.error()) + " at " + kept.error().path;
  });
  EXPECT_EQ(fresh, "IoError: Permission denied (os error 13) at " + tree.path("data/tessary/other-history"));
  EXPECT_FALSE(std::filesystem::exists(tree.path("data/tessary/other-history")));
}

TEST_F(History, IsNeverInsideTheScannedFolder) {
  EXPECT_EQ(outcome(store.ensure_outside(tree.path("projects"))), "ok");
  EXPECT_EQ(outcome(store.ensure_outside(tree.root())), "IoError: the history folder lies inside the scanned folder");
  ASSERT_TRUE(store.keep(file, "A=1\n", 1000));
  EXPECT_EQ(outcome(store.ensure_outside(tree.path("data/tessary"))),
            "IoError: the history folder lies inside the scanned folder");
}

}  // namespace
}  // namespace tessary
