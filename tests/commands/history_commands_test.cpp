// The history through the dispatcher, as the page calls it: saves that keep
// the replaced content, the listing, reading and deleting of versions, and
// history that outlives its file.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>

#include "commands/dispatcher.h"
#include "envfile/content_hash.h"
#include "guard/fixture.h"
#include "history/history_store.h"
#include "wire/json.h"

namespace tessary {
namespace {

using test::register_scan;
using test::TempTree;

// One answer, decoded. On failure `value` holds the error object, which is why assertions print it
// when they fail.
struct Reply {
  bool ok = false;
  nlohmann::json value;
};

// Turns the callback into a blocking call: the future's `get()` waits until the dispatcher has
// answered, on whichever thread that happens. Capturing `promise` by reference relies on this
// wait, since the local must outlive the callback. An answer that is not JSON makes `parse` throw
// and fails the test.
Reply call(Dispatcher& dispatcher, const nlohmann::json& message) {
  std::promise<Answer> promise;
  dispatcher.dispatch(message.dump(), [&promise](Answer answer) { promise.set_value(std::move(answer)); });
  const Answer answer = promise.get_future().get();
  return {answer.ok, nlohmann::json::parse(answer.json)};
}

// Lists direct entries only, dotfiles included. Returning a set frees the comparisons from
// directory order, and any leftover file shows up as an extra name.
std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Member order matters: `env` and `store` are built from `tree`, and `dispatcher` takes `state`
// and the address of `store`, so each must be declared before its users and is destroyed after
// them.
class HistoryCommands : public ::testing::Test {
 protected:
  TempTree tree;
  AppState state;
  std::string env = tree.file("projects/app/.env", "A=1\n", 0640);
  // Kept outside `projects`, the scanned root, because a store inside it is refused, as the last
  // test shows.
  HistoryStore store{tree.path("data/tessary/history")};
  Dispatcher dispatcher{state, nullptr, {}, &store};

  // Paths are judged against the registered scan, so without this step the commands would answer
  // InvalidRootPath.
  void SetUp() override { register_scan(state, tree.path("projects"), {env}); }

  // Passing `options` replaces the whole default object: `{"createBackup": true}` alone therefore
  // sends no `keepHistory` at all.
  Reply save(const std::string& content, nlohmann::json options = {{"keepHistory", true}}) {
    return call(dispatcher, {{"cmd", "write_env_file"}, {"path", env}, {"content", content}, {"options", options}});
  }
  Reply list(const std::string& path) { return call(dispatcher, {{"cmd", "list_history"}, {"path", path}}); }
  Reply read(const std::string& path, const std::string& id) {
    return call(dispatcher, {{"cmd", "read_history_version"}, {"path", path}, {"versionId", id}});
  }
};

TEST_F(HistoryCommands, SavesKeepWhatTheyReplaceAndNothingBesideTheFile) {
  // Starting from A=1, this save keeps A=1 and the next keeps A=2. Two saves make two versions,
  // and the current A=3 is not among them.
  ASSERT_TRUE(save("A=2\n").ok);
  ASSERT_TRUE(save("A=3\n").ok);
  EXPECT_EQ(TempTree::read(env), "A=3\n");
  EXPECT_EQ(names_in(tree.path("projects/app")), std::set<std::string>{".env"});

  const Reply listed = list(env);
  ASSERT_TRUE(listed.ok) << listed.value;
  EXPECT_EQ(listed.value["path"], env);
  EXPECT_EQ(listed.value["beside"], nlohmann::json::array());
  const auto& versions = listed.value["versions"];
  ASSERT_EQ(versions.size(), 2u) << listed.value;
  // Newest first: index 0 is the content replaced last.
  EXPECT_EQ(versions[0]["contentHash"], content_hash("A=2\n"));
  EXPECT_EQ(versions[1]["contentHash"], content_hash("A=1\n"));
  // Counted in bytes, newline included: `A=1\n` is 4.
  EXPECT_EQ(versions[1]["size"], 4);
  // Not strictly greater, since both saves may fall within the same clock tick.
  EXPECT_GE(versions[0]["keptAt"].get<std::int64_t>(), versions[1]["keptAt"].get<std::int64_t>());

  // Restoring is the page's: it saves the old text, which keeps A=3 in turn.
  const Reply first = read(env, versions[1]["id"]);
  ASSERT_TRUE(first.ok) << first.value;
  EXPECT_EQ(first.value["text"], "A=1\n");
  EXPECT_EQ(first.value["id"], versions[1]["id"]);
  // Keeping A=3 would bring the two versions to three; `versionsKept` holds the list at two, with
  // A=3 as the newest.
  ASSERT_TRUE(save(first.value["text"], {{"keepHistory", true}, {"versionsKept", 2}}).ok);
  EXPECT_EQ(TempTree::read(env), "A=1\n");
  const Reply after = list(env);
  ASSERT_EQ(after.value["versions"].size(), 2u);
  EXPECT_EQ(after.value["versions"][0]["contentHash"], content_hash("A=3\n"));

  // The old switch still makes its copy beside the file, and no version.
  ASSERT_TRUE(save("A=4\n", {{"createBackup", true}}).ok);
  // `.env` plus one copy.
  EXPECT_EQ(names_in(tree.path("projects/app")).size(), 2u);
  EXPECT_EQ(list(env).value["versions"].size(), 2u);
}

TEST_F(HistoryCommands, HistoryOutlivesItsFileUntilDeleted) {
  ASSERT_TRUE(save("A=2\n").ok);
  ASSERT_TRUE(save("A=3\n").ok);
  // Removed behind the dispatcher's back, so the scan registration and the history both still know
  // the path.
  std::filesystem::remove(env);

  const Reply listed = list(env);
  ASSERT_TRUE(listed.ok) << listed.value;
  ASSERT_EQ(listed.value["versions"].size(), 2u);
  const Reply files = call(dispatcher, {{"cmd", "history_files"}});
  ASSERT_TRUE(files.ok) << files.value;
  // Compares the whole answer, so an additional field would fail too. `newestAt` must equal the
  // `keptAt` of the first listed version. The path is pasted in unescaped, which works only while
  // it holds no quote or backslash.
  EXPECT_EQ(files.value, nlohmann::json::parse(R"([{"path":")" + env + R"(","versions":2,"newestAt":)" +
                                               listed.value["versions"][0]["keptAt"].dump() +
                                               R"(,"exists":false}])"));
  EXPECT_EQ(read(env, listed.value["versions"][1]["id"]).value["text"], "A=1\n");

  const Reply one = call(dispatcher, {{"cmd", "delete_history_version"}, {"path", env},
                                      {"versionId", listed.value["versions"][0]["id"]}});
  ASSERT_TRUE(one.ok) << one.value;
  // Both delete commands answer with the listing that remains, so no second `list_history` is
  // needed.
  EXPECT_EQ(one.value["versions"].size(), 1u);
  const Reply all = call(dispatcher, {{"cmd", "delete_history"}, {"path", env}});
  ASSERT_TRUE(all.ok) << all.value;
  EXPECT_EQ(all.value["versions"], nlohmann::json::array());
  // A file whose last version is gone drops out of the overview instead of staying with a count of
  // zero.
  EXPECT_EQ(call(dispatcher, {{"cmd", "history_files"}}).value, nlohmann::json::array());
}

TEST_F(HistoryCommands, PathsAndIdsFromThePageStayInTheirPlace) {
  ASSERT_TRUE(save("A=2\n").ok);
  const std::string id = list(env).value["versions"][0]["id"];
  // In order: outside the root, relative, a detour through `..` that leads back to the real file,
  // the root folder itself, and a detour through a folder that does not exist. The third shows
  // that the path must match as written, not merely resolve to an allowed file.
  for (const std::string& path : std::vector<std::string>{tree.path("elsewhere/.env"), std::string("projects/app/.env"),
                                 tree.path("projects/../projects/app/.env"), tree.path("projects"),
                                 tree.path("projects/gone/../app/.env")}) {
    const Reply got = list(path);
    EXPECT_FALSE(got.ok) << path;
    EXPECT_EQ(got.value["type"], "PathNotAllowed") << path << " " << got.value;
  }
  // The third id wraps a real one in a path, so a valid part does not make the whole valid.
  // Malformed ids get the same answer as unknown ones.
  for (const std::string& bad : std::vector<std::string>{"../../x", "", id + "/../" + id, "index"}) {
    const Reply got = read(env, bad);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.value["reason"], "notFound") << bad << " " << got.value;
  }
  // Another file's version is not this file's.
  const std::string other = tree.file("projects/app/.env.local", "B=1\n");
  // Registers both files, so that the refusal below comes from the id and not from the path.
  register_scan(state, tree.path("projects"), {env, other});
  EXPECT_EQ(read(other, id).value["reason"], "notFound");
  // Same store, but a state without a scan: existing history alone does not open a path.
  AppState fresh;
  Dispatcher before_any_scan(fresh, nullptr, {}, &store);
  EXPECT_EQ(call(before_any_scan, {{"cmd", "list_history"}, {"path", env}}).value["type"], "InvalidRootPath");
}

// Copies that earlier saves left beside the file: listed, readable, and
// moved into the history, leaving the project folder with the file alone.
TEST_F(HistoryCommands, CopiesBesideTheFileMoveIntoTheHistory) {
  // The first two names match `.env`: a dot, the file name, `.backup-` and a 14-digit stamp, the
  // second with a `-1` suffix. The other two must be left out, one for its short stamp and one
  // because it belongs to `.env.local`.
  tree.file("projects/app/..env.backup-20250101120000", "A=old\n");
  tree.file("projects/app/..env.backup-20250101120000-1", "A=older\n");
  tree.file("projects/app/..env.backup-2025", "not ours\n");
  tree.file("projects/app/..env.local.backup-20250101120000", "another file's\n");
  const Reply listed = list(env);
  ASSERT_TRUE(listed.ok) << listed.value;
  const auto& beside = listed.value["beside"];
  ASSERT_EQ(beside.size(), 2u) << listed.value;
  EXPECT_EQ(beside[0]["name"], "..env.backup-20250101120000");
  // The id is `beside-` followed by whatever comes after `.backup-` in the name.
  EXPECT_EQ(beside[0]["id"], "beside-20250101120000");
  EXPECT_EQ(beside[1]["contentHash"], content_hash("A=older\n"));
  EXPECT_EQ(read(env, "beside-20250101120000-1").value["text"], "A=older\n");
  for (const std::string bad : std::vector<std::string>{"beside-2025", "beside-../../x", "beside-20250101120000-0"}) {
    EXPECT_EQ(read(env, bad).value["reason"], "notFound") << bad;
  }

  const Reply moved = call(dispatcher, {{"cmd", "move_beside_into_history"}, {"path", env}});
  ASSERT_TRUE(moved.ok) << moved.value;
  EXPECT_EQ(moved.value["beside"], nlohmann::json::array());
  ASSERT_EQ(moved.value["versions"].size(), 2u);
  // A set, because the order of the moved copies is not part of what is tested.
  std::set<std::string> kept;
  for (const auto& v : moved.value["versions"]) kept.insert(read(env, v["id"]).value["text"]);
  EXPECT_EQ(kept, (std::set<std::string>{"A=old\n", "A=older\n"}));
  EXPECT_EQ(names_in(tree.path("projects/app")),
            (std::set<std::string>{".env", "..env.backup-2025", "..env.local.backup-20250101120000"}));
}

TEST_F(HistoryCommands, AVersionThatCannotBeKeptStopsTheSave) {
  // The data folder is a file: the history folder cannot be made.
  tree.file("blocked", "");
  // Building the store over an unusable path raises nothing here; the failure surfaces at the
  // save.
  HistoryStore blocked(tree.path("blocked/tessary/history"));
  Dispatcher saving(state, nullptr, {}, &blocked);
  const Reply refused = call(saving, {{"cmd", "write_env_file"}, {"path", env}, {"content", "A=2\n"},
                                      {"options", {{"keepHistory", true}}}});
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.value["reason"], "historyUnavailable") << refused.value;
  EXPECT_EQ(refused.value["cause"], "notFound") << refused.value;
  EXPECT_EQ(refused.value["path"], env);
  // The old content must be kept before the file is written, so a failed keep leaves the file as
  // it was.
  EXPECT_EQ(TempTree::read(env), "A=1\n");
  EXPECT_EQ(names_in(tree.path("projects/app")), std::set<std::string>{".env"});
  // Asked again without history, it saves.
  EXPECT_TRUE(call(saving, {{"cmd", "write_env_file"}, {"path", env}, {"content", "A=2\n"},
                            {"options", {{"keepHistory", false}}}}).ok);

  // Nor is history ever written inside the scanned folder.
  HistoryStore inside(tree.path("projects/.data/history"));
  Dispatcher inside_saving(state, nullptr, {}, &inside);
  const Reply inside_refused = call(inside_saving, {{"cmd", "write_env_file"}, {"path", env}, {"content", "A=3\n"},
                                                    {"options", {{"keepHistory", true}}}});
  EXPECT_EQ(inside_refused.value["reason"], "historyUnavailable");
  // The refusal comes before any folder is made.
  EXPECT_FALSE(std::filesystem::exists(tree.path("projects/.data")));
  // A=2 comes from the save without history above; the refused A=3 never reached the file.
  EXPECT_EQ(TempTree::read(env), "A=2\n");
}

}  // namespace
}  // namespace tessary
