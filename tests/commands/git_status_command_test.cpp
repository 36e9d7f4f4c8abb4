// git_status through the dispatcher: argument texts, the answer's JSON shape,
// and the guard's error, as the hosts relay them.
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "../gitlookup/git_fixture.h"
#include "guard/fixture.h"
#include "wire/json.h"

namespace tessary {
namespace {

// Initialised before main runs the tests, so the isolated git setup is in place before the first
// git call. The value itself is not read again.
const bool kIsolated = git_test::install_isolated_git();

// An answer paired with the thread that delivered it, so a test can tell whether the work left the
// calling thread.
struct Reached {
  Answer answer;
  std::thread::id thread;
};

// Dispatches one message and waits (bounded) for its one answer.
Reached call(Dispatcher& dispatcher, const std::string& message) {
  // A promise can only be moved, while the shared pointer makes the callback copyable. It also
  // keeps the promise alive if an answer comes after the timeout below has returned. A second
  // answer would make set_value throw.
  auto promise = std::make_shared<std::promise<Reached>>();
  auto future = promise->get_future();
  dispatcher.dispatch(message, [promise](Answer answer) {
    promise->set_value(Reached{std::move(answer), std::this_thread::get_id()});
  });
  if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "no answer to " << message;
    return {};
  }
  return future.get();
}

std::string quoted(const std::string& text) { return json_text(Json(text)); }

TEST(GitStatusCommand, BadPathsArgumentIsAnsweredWithItsText) {
  AppState state;
  Dispatcher dispatcher(state);
  const std::string prefix = "invalid args `paths` for command `git_status`: ";
  // None of these calls has a scan behind it, yet the argument error is what comes back: the list
  // is checked before the guard sees a path. One bad element refuses the whole call, as with the 7
  // that follows a good path. The second case names `path`, which does not count as `paths`.
  const struct {
    std::string message;
    std::string detail;
  } cases[] = {
      {R"({"cmd":"git_status"})", "command git_status missing required key paths"},
      {R"({"cmd":"git_status","path":["/a/.env"]})", "command git_status missing required key paths"},
      {R"({"cmd":"git_status","paths":"/a/.env"})", R"(invalid type: string "/a/.env", expected a sequence)"},
      {R"({"cmd":"git_status","paths":null})", "invalid type: null, expected a sequence"},
      {R"({"cmd":"git_status","paths":{"0":"/a/.env"}})", "invalid type: map, expected a sequence"},
      {R"({"cmd":"git_status","paths":["/a/.env",7]})", "invalid type: integer `7`, expected a string"},
      {R"({"cmd":"git_status","paths":[["/a/.env"]]})", "invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases) {
    const Reached reached = call(dispatcher, c.message);
    EXPECT_FALSE(reached.answer.ok) << c.message;
    EXPECT_EQ(reached.answer.json, quoted(prefix + c.detail)) << c.message;
  }
}

TEST(GitStatusCommand, AnswersRecordsInOrderFromAWorker) {
  test::TempTree tree;
  const std::string app = tree.dir("app");
  git_test::git_init(app);
  tree.file("app/.gitignore", ".env.local\n");
  const std::string env = tree.file("app/.env", "A=1\n");
  const std::string local = tree.file("app/.env.local", "A=1\n");
  const std::string loose = tree.file("loose/.env", "A=1\n");
  git_test::git(app, {"add", ".env"});
  AppState state;
  // Registered in a different order from the one asked for below, so the comparison shows that
  // answers follow the request.
  test::register_scan(state, tree.root(), {env, local, loose});
  Dispatcher dispatcher(state, nullptr, std::string(TESSARY_BINARY_DIR) + "/tessary-git-lookup");

  const Reached reached =
      call(dispatcher, R"({"cmd":"git_status","paths":[)" + quoted(local) + "," + quoted(loose) + "," +
                           quoted(env) + "]}");
  EXPECT_TRUE(reached.answer.ok) << reached.answer.json;
  // The .gitignore names .env.local, .env was added to the index, and loose lies outside the
  // repository made in app. That gives ignored, none and tracked, in the order asked.
  // backupIgnored is null, not false, where there is no repository to ask.
  EXPECT_EQ(reached.answer.json,
            "[{\"path\":" + quoted(local) + ",\"state\":\"ignored\",\"backupIgnored\":false}," +
                "{\"path\":" + quoted(loose) + ",\"state\":\"none\",\"backupIgnored\":null}," +
                "{\"path\":" + quoted(env) + ",\"state\":\"tracked\",\"backupIgnored\":false}]");
  // Index reads can be slow: the calling (host's main) thread is not held up.
  EXPECT_NE(reached.thread, std::this_thread::get_id());

  // An empty list is a valid request and gives an empty array, not an error.
  const Reached none = call(dispatcher, R"({"cmd":"git_status","paths":[]})");
  EXPECT_TRUE(none.answer.ok);
  EXPECT_EQ(none.answer.json, "[]");
}

// A refused path is answered in its own entry, beside the states of the
// others.
TEST(GitStatusCommand, GuardRefusalIsThatPathsEntry) {
  test::TempTree tree;
  const std::string env = tree.file("app/.env", "A=1\n");
  const std::string other = tree.file("app/.env.other", "A=1\n");
  AppState state;
  Dispatcher dispatcher(state, nullptr, std::string(TESSARY_BINARY_DIR) + "/tessary-git-lookup");
  // The same message is sent twice. Before a scan both entries carry InvalidRootPath, and once
  // .env is registered only the other path is refused. The call itself is ok both times, so the
  // page has to look for `error` in each entry.
  const std::string message = R"({"cmd":"git_status","paths":[)" + quoted(env) + "," + quoted(other) + "]}";

  Reached reached = call(dispatcher, message);
  EXPECT_TRUE(reached.answer.ok);
  EXPECT_EQ(reached.answer.json, "[{\"path\":" + quoted(env) + R"(,"error":{"type":"InvalidRootPath"}},)" +
                                     "{\"path\":" + quoted(other) + R"(,"error":{"type":"InvalidRootPath"}}])");

  test::register_scan(state, tree.root(), {env});
  reached = call(dispatcher, message);
  EXPECT_TRUE(reached.answer.ok);
  EXPECT_EQ(reached.answer.json, "[{\"path\":" + quoted(env) + R"(,"state":"none","backupIgnored":null},)" +
                                     "{\"path\":" + quoted(other) + R"(,"error":{"type":"PathNotAllowed"}}])");
}

// Whether any thread of this process has a child running.
bool has_child() {
  // Linux lists children per thread, under the thread that started them. The helper is not started
  // by the test's own thread, so each task has to be looked at. One readable pid is enough for a
  // yes.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream children(task.path() / "children");
    std::string pid;
    if (children >> pid) return true;
  }
  return false;
}

// Closing the app must not wait for a helper that cannot end by itself (an
// ignore file that is a FIFO nobody writes): the dispatcher kills it on its
// way out, long before the lookup's own time limit, and the lookup is
// answered.
TEST(GitStatusCommand, ClosingKillsABlockedLookup) {
  test::TempTree tree;
  const std::string app = tree.dir("app");
  git_test::git_init(app);
  // Opening a FIFO for reading blocks until someone opens it for writing, so the helper hangs as
  // soon as it reads the ignore rules.
  ASSERT_EQ(::mkfifo((app + "/.gitignore").c_str(), 0644), 0);
  const std::string env = tree.file("app/.env", "A=1\n");
  AppState state;
  test::register_scan(state, tree.root(), {env});
  // Held by pointer so that the test can destroy it at a chosen moment and time the destructor.
  auto dispatcher = std::make_unique<Dispatcher>(state, nullptr, std::string(TESSARY_BINARY_DIR) + "/tessary-git-lookup");
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answer = promise->get_future();
  dispatcher->dispatch(R"({"cmd":"git_status","paths":[)" + quoted(env) + "]}",
                       [promise](Answer a) { promise->set_value(std::move(a)); });
  const auto waited_from = std::chrono::steady_clock::now();
  // Waits up to ten seconds for the helper to appear. Closing earlier could stop the lookup before
  // there was a process to kill, and the test would then show nothing about killing one.
  while (!has_child() && std::chrono::steady_clock::now() - waited_from < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(has_child()) << "the helper never started";

  const auto closing = std::chrono::steady_clock::now();
  dispatcher.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(5));
  // A wait of zero seconds only looks: the answer must have been delivered before the destructor
  // returned, not some time later.
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  const Answer got = answer.get();
  // Stopping the helper fails the call as a whole, unlike a guard refusal, which stays inside its
  // own entry.
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.json, R"({"type":"IoError","message":"the git lookup was stopped: the app is closing","reason":"other"})");
  EXPECT_FALSE(has_child());
}

}  // namespace
}  // namespace tessary
