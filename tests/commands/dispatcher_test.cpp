/*
 * Sends JSON messages through a Dispatcher and compares the JSON that comes back, together with
 * the state and files the call leaves behind. The dispatcher tests build an AppState and, where
 * files matter, a TempTree, then register files with register_scan or let a scan command do it.
 * Answers is where threads meet: a worker may call its reply() while the test waits in wait_for().
 * Where a Dispatcher sits in an inner block its destructor is part of the test, since it finishes
 * pending work, so the Answers it fills is declared outside. The last two tests drive ThreadPerJob
 * directly.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "commands/thread_per_job.h"
#include "envfile/content_hash.h"
#include "guard/fixture.h"
#include "guard/path_guard.h"
#include "wire/json.h"

namespace tessary {
namespace {

using test::register_scan;
using test::TempTree;

// Every answer a call produced, and the thread that produced it.
class Answers {
 public:
  // The returned callback points at this object, so the Answers must outlive every call that may
  // still use it. Answer and thread id are stored under one lock, which keeps index i of both
  // vectors about the same call.
  Reply reply() {
    return [this](Answer answer) {
      std::scoped_lock lock(mutex_);
      answers_.push_back(std::move(answer));
      threads_.push_back(std::this_thread::get_id());
      changed_.notify_all();
    };
  }
  // Waits (bounded) until `n` answers have arrived.
  std::vector<Answer> wait_for(std::size_t n) {
    std::unique_lock lock(mutex_);
    // The predicate covers answers that came before the wait began as well as spurious wakeups. On
    // timeout the result is ignored and a shorter vector is returned, so callers check its size
    // before indexing.
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return answers_.size() >= n; });
    return answers_;
  }
  // Does not wait: it returns what has arrived by now. Call it after wait_for(), or after the
  // dispatcher has been destroyed.
  std::vector<std::thread::id> threads() {
    std::scoped_lock lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Answer> answers_;
  std::vector<std::thread::id> threads_;
};

// Dispatches one message answered on the calling thread.
Answer call(Dispatcher& dispatcher, std::string_view message) {
  Answers answers;
  dispatcher.dispatch(message, answers.reply());
  const auto got = answers.wait_for(1);
  EXPECT_EQ(got.size(), 1u) << message;
  // A timeout has already been recorded as a failure. The default Answer lets the test go on
  // without indexing an empty vector.
  return got.empty() ? Answer{} : got[0];
}

// Gives the text as a JSON string literal, quotes and escapes included. It serves both to splice
// paths into messages and to build expected answers, so both follow the same escaping.
std::string json_string(std::string_view text) { return json_text(Json(std::string(text))); }

// True while no scan root is set, no file is allowed and no cancel is pending. Both locks are held
// together so that root and file list are read as one state.
bool untouched(AppState& state) {
  std::scoped_lock root_lock(state.scan_root.mutex);
  std::scoped_lock files_lock(state.allowed_files.mutex);
  return !state.scan_root.value && state.allowed_files.value.empty() && !state.cancel_requested.load();
}

TEST(Dispatcher, NamesMatchByteForByte) {
  AppState state;
  Dispatcher dispatcher(state);
  // Near misses of real commands: letter case, surrounding spaces, a different separator, a
  // trailing NUL, a missing last letter, and no name at all. A dispatcher that trimmed or folded
  // names would run one of them, and the cancel flag would show it.
  for (const std::string_view name : {"Cancel_Scan", "cancel_scan ", " cancel_scan", "CANCEL_SCAN", "cancel-scan",
                                      "cancel_scan\\u0000", "scan_env_file", ""}) {
    const std::string message = R"({"cmd":")" + std::string(name) + R"("})";
    const Answer answer = call(dispatcher, message);
    EXPECT_FALSE(answer.ok);
    const std::string received = Json::parse(message)["cmd"].get<std::string>();
    EXPECT_EQ(answer.json, json_string("command " + received + " not found")) << name;
  }
  EXPECT_TRUE(untouched(state));
}

TEST(Dispatcher, MessagesThatAreNotCallsGetOneTextAnswer) {
  AppState state;
  Dispatcher dispatcher(state);
  // Covers text that is not JSON, JSON that is not an object, a cmd that is missing or not a
  // string, a byte that is not valid UTF-8, and a repeated cmd. Only the prefix of the answer is
  // compared, so the detail after it may change freely.
  const std::string_view bad[] = {"", "not json", "[]", "null", R"({"cmd":1})", R"({"path":"/x"})",
                                  "{\"cmd\":\"read_env_file\",\"path\":\"\xFF\"}",
                                  R"({"cmd":"cancel_scan","cmd":"cancel_scan"})"};
  for (const auto text : bad) {
    const Answer answer = call(dispatcher, text);
    EXPECT_FALSE(answer.ok) << text;
    const Json body = Json::parse(answer.json);
    ASSERT_TRUE(body.is_string()) << answer.json;
    EXPECT_TRUE(body.get<std::string>().starts_with("invalid message: ")) << answer.json;
  }
  // 100,000 open brackets would exhaust the stack of a parser that recurses without a limit, so
  // nesting has to be refused early, even in a member the command does not use.
  const std::string deep = R"({"cmd":"cancel_scan","x":)" + std::string(100'000, '[');
  EXPECT_FALSE(call(dispatcher, deep).ok);
  EXPECT_TRUE(untouched(state));
}

TEST(Dispatcher, FirstBadArgumentEndsTheCallBeforeTheCommandRuns) {
  TempTree tree;
  const std::string file = tree.file(".env", "A=1\n");
  AppState state;
  register_scan(state, tree.root(), {file});
  Dispatcher dispatcher(state);
  const std::string path = json_string(file);

  // Each message has at least one bad argument, and the expected text names the first in the order
  // path, content, options. The first case has all three wrong and still reports only path. The
  // last one shows that argument names are matched exactly: root_path does not stand in for
  // rootPath.
  const struct {
    std::string message;
    std::string text;
  } cases[] = {
      // Later arguments are not examined, however bad they are.
      {R"({"cmd":"write_env_file","content":5,"options":null})",
       "invalid args `path` for command `write_env_file`: command write_env_file missing required key path"},
      {R"({"cmd":"write_env_file","path":)" + path + R"(,"options":{}})",
       "invalid args `content` for command `write_env_file`: command write_env_file missing required key content"},
      {R"({"cmd":"write_env_file","path":)" + path + R"(,"content":"B=2\n"})",
       "invalid args `options` for command `write_env_file`: command write_env_file missing required key options"},
      {R"({"cmd":"write_env_file","path":)" + path + R"(,"content":"B=2\n","options":{"createBackup":"yes"}})",
       "invalid args `options` for command `write_env_file`: invalid type: string \"yes\", expected a boolean"},
      {R"({"cmd":"write_env_file","path":)" + path + R"(,"content":"B=2\n","options":[]})",
       "invalid args `options` for command `write_env_file`: invalid length 0, expected struct WriteOptions with 1 element"},
      {R"({"cmd":"write_env_file","path":)" + path +
           R"(,"content":"B=2\n","options":{"createBackup":true,"createBackup":true}})",
       "invalid args `options` for command `write_env_file`: duplicate field `createBackup`"},
      {R"({"cmd":"read_env_file","path":7})",
       "invalid args `path` for command `read_env_file`: invalid type: integer `7`, expected a string"},
      {R"({"cmd":"scan_env_files","root_path":"/"})",
       "invalid args `rootPath` for command `scan_env_files`: command scan_env_files missing required key rootPath"},
  };
  for (const auto& c : cases) {
    const Answer answer = call(dispatcher, c.message);
    EXPECT_FALSE(answer.ok) << c.message;
    EXPECT_EQ(answer.json, json_string(c.text)) << c.message;
  }
  EXPECT_EQ(TempTree::read(file), "A=1\n");
  EXPECT_EQ(std::filesystem::directory_iterator(tree.root())->path(), file);  // no backup, no temp file
  std::scoped_lock lock(state.scan_root.mutex);
  // Had root_path been accepted, the root would now be "/".
  EXPECT_EQ(state.scan_root.value, tree.root());  // the refused scan registered nothing
}

TEST(Dispatcher, CancelSetsTheFlagAndAnswersNullWhateverElseItCarries) {
  AppState state;
  Dispatcher dispatcher(state);
  // The badly typed rootPath would end a scan call, but cancel_scan looks at no arguments, so it
  // has to succeed here.
  const Answer answer = call(dispatcher, R"({"cmd":"cancel_scan","rootPath":5,"extra":{"a":[1,2]}})");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json, "null");
  EXPECT_TRUE(state.cancel_requested.load());
}

// The file exists and can be read, so the refusal comes from the missing scan root alone.
TEST(Dispatcher, ReadBeforeAnyScanIsInvalidRootPath) {
  TempTree tree;
  const std::string file = tree.file(".env", "A=1\n");
  AppState state;
  Dispatcher dispatcher(state);
  const Answer answer = call(dispatcher, R"({"cmd":"read_env_file","path":)" + json_string(file) + "}");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json, R"({"type":"InvalidRootPath"})");
}

TEST(Dispatcher, ReadAndWriteGoThroughTheGuard) {
  TempTree tree;
  const std::string file = tree.file("app/.env", "A=1\n");
  // Lies inside the scan root but is not registered: being under the root is not enough to be
  // read.
  const std::string unlisted = tree.file("app/.env.other", "B=1\n");
  AppState state;
  register_scan(state, tree.root(), {file});
  Dispatcher dispatcher(state);

  const Answer read = call(dispatcher, R"({"cmd":"read_env_file","path":)" + json_string(file) + "}");
  ASSERT_TRUE(read.ok) << read.json;
  const Json document = Json::parse(read.json);
  EXPECT_EQ(document["file"]["absolutePath"], file);
  EXPECT_EQ(document["lines"][0]["key"], "A");

  const Answer refused = call(dispatcher, R"({"cmd":"read_env_file","path":)" + json_string(unlisted) + "}");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.json, R"({"type":"PathNotAllowed"})");

  // Uses the array form of the options, where [false] means no backup.
  const Answer write = call(dispatcher, R"({"cmd":"write_env_file","path":)" + json_string(file) +
                                            R"(,"content":"A=2\n","options":[false]})");
  EXPECT_TRUE(write.ok) << write.json;
  EXPECT_EQ(write.json, "null");
  EXPECT_EQ(TempTree::read(file), "A=2\n");
}

// Names that are not UTF-8 are listed as text with U+FFFD, each file with
// an id of its own; but the text cannot say which file it means (here it
// stands for two files, and also names a third that really has U+FFFD in its
// name), so reading, writing or asking git about it is refused, saying why,
// and no file is touched. Other files of the scan are served as usual.
TEST(Dispatcher, PathsThatAreNotUtf8AreListedButNeverOpened) {
  TempTree tree;
  const std::string plain = tree.file("app/.env", "PLAIN=1\n");
  // The bytes FF and FE are not valid UTF-8, and each is shown as U+FFFD, which is EF BF BD in
  // UTF-8. The third name really holds those bytes, so three different files in app share one
  // listed text. In the fourth it is the folder that has the bad byte.
  const std::vector<std::string> odd{tree.file("app/.env.\xFF", "FF=1\n"), tree.file("app/.env.\xFE", "FE=1\n"),
                                     tree.file("app/.env.\xEF\xBF\xBD", "REPLACEMENT=1\n"),
                                     tree.file("odd\xFF/.env", "FOLDER=1\n")};
  const std::string shared_text = tree.path("app/.env.\xEF\xBF\xBD");
  const std::string folder_text = tree.path("odd\xEF\xBF\xBD/.env");
  AppState state;
  Dispatcher dispatcher(state, nullptr, std::string(TESSARY_BINARY_DIR) + "/tessary-git-lookup");

  const Answer scan = call(dispatcher, R"({"cmd":"scan_env_files","rootPath":)" + json_string(tree.root()) + "}");
  ASSERT_TRUE(scan.ok) << scan.json;
  // Sets drop repeated ids, so the sizes checked below count distinct ids. Two files given the
  // same id would make them come out too small.
  std::map<std::string, std::set<std::string>> ids_by_path;
  std::set<std::string> ids;
  const Json listed = Json::parse(scan.json);
  for (const auto& group : listed["groups"]) {
    for (const auto& file : group["envFiles"]) {
      ids_by_path[file["absolutePath"]].insert(file["id"].get<std::string>());
      ids.insert(file["id"].get<std::string>());
    }
  }
  // One plain file, three that share a text and one in the odd folder: 1 + 3 + 1 = 5 ids.
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_EQ(ids_by_path[shared_text].size(), 3u);
  EXPECT_EQ(ids_by_path[folder_text].size(), 1u);

  const AppError refused = AppError::io(kNotUtf8Path, AppError::Reason::NotUtf8Name);
  // folder_text stands for just one listed file and is refused all the same: the rule depends on
  // the replaced character, not on whether the text is ambiguous.
  for (const std::string& text : {shared_text, folder_text}) {
    const std::string refused_here = json_text(Json(concerning(refused, text)));
    const Answer read = call(dispatcher, R"({"cmd":"read_env_file","path":)" + json_string(text) + "}");
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.json, refused_here) << text;
    const Answer write = call(dispatcher, R"({"cmd":"write_env_file","path":)" + json_string(text) +
                                              R"(,"content":"NEW=1\n","options":{"createBackup":true}})");
    EXPECT_FALSE(write.ok);
    EXPECT_EQ(write.json, refused_here) << text;
  }
  // Read back by their raw byte names. The third matters most, since its real name equals
  // shared_text and a write that opened the text as given would have changed it.
  for (const auto& [path, content] : std::vector<std::pair<std::string, std::string>>{
           {odd[0], "FF=1\n"}, {odd[1], "FE=1\n"}, {odd[2], "REPLACEMENT=1\n"}, {odd[3], "FOLDER=1\n"}}) {
    EXPECT_EQ(TempTree::read(path), content) << path;
  }
  // app holds .env and three odd names, four entries in all. A backup or a temporary file from the
  // refused saves would make it five.
  std::size_t in_app = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tree.path("app"))) ++in_app;
  EXPECT_EQ(in_app, 4u) << "a save left a file behind";

  const Answer read = call(dispatcher, R"({"cmd":"read_env_file","path":)" + json_string(plain) + "}");
  EXPECT_TRUE(read.ok) << read.json;
  Answers git;
  dispatcher.dispatch(R"({"cmd":"git_status","paths":[)" + json_string(shared_text) + "," + json_string(plain) + "]}",
                      git.reply());
  const auto answered = git.wait_for(1);
  ASSERT_EQ(answered.size(), 1u);
  ASSERT_TRUE(answered[0].ok) << answered[0].json;
  const Json entries = Json::parse(answered[0].json);
  // Entries keep the order of the request, so the refused text is entry 0 and the plain file entry
  // 1. One refusal does not fail the whole git_status call.
  EXPECT_EQ(entries[0]["error"], Json(refused));
  EXPECT_TRUE(entries[1].contains("state")) << answered[0].json;
}

TEST(Dispatcher, ScanAnswersFromItsWorkerAndRunsAfterAnEarlierCancel) {
  TempTree tree;
  const std::string file = tree.file("app/.env", "A=1\n");
  tree.file("app/go.mod", "module app\n");
  AppState state;
  Dispatcher dispatcher(state);
  // Leaves cancel_requested set. The scan below must still list its files, so a new scan may not
  // take an earlier cancel as its own.
  EXPECT_EQ(call(dispatcher, R"({"cmd":"cancel_scan"})").json, "null");

  Answers answers;
  dispatcher.dispatch(R"({"cmd":"scan_env_files","rootPath":)" + json_string(tree.root()) + "}", answers.reply());
  const auto got = answers.wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0].ok) << got[0].json;
  // Compares the thread that delivered the answer with this one: a scan run inside dispatch()
  // would give the same id.
  EXPECT_NE(answers.threads()[0], std::this_thread::get_id());
  const Json result = Json::parse(got[0].json);
  EXPECT_EQ(result["rootPath"], tree.root());
  EXPECT_EQ(result["groups"][0]["envFiles"][0]["absolutePath"], file);
  EXPECT_EQ(result["groups"][0]["projectFiles"], Json::array({"go.mod"}));

  // The scan registered what it found: the file can now be read.
  EXPECT_TRUE(call(dispatcher, R"({"cmd":"read_env_file","path":)" + json_string(file) + "}").ok);
}

// Saves and reads never run on the caller's thread (the window's, in the
// app), and come back in the order they were sent: each save names the hash
// of the one before it, so a save run out of turn would be refused.
TEST(Dispatcher, FileCommandsRunOnOneWorkerInTheOrderSent) {
  TempTree tree;
  const std::string file = tree.file("app/.env", "A=0\n");
  AppState state;
  register_scan(state, tree.root(), {file});
  // Declared before the block so that it outlives the dispatcher, whose destructor still runs
  // queued jobs and calls reply() for them.
  Answers answers;
  constexpr int kSaves = 20;
  {
    Dispatcher dispatcher(state);
    for (int i = 1; i <= kSaves; ++i) {
      // Save i replaces A=(i-1) with A=i and sends the hash of the old content. Save 1 expects
      // A=0, the content the file was created with, and save 2 expects what save 1 wrote.
      const std::string before = "A=" + std::to_string(i - 1) + "\n";
      const std::string after = "A=" + std::to_string(i) + "\n";
      dispatcher.dispatch(R"({"cmd":"write_env_file","path":)" + json_string(file) + R"(,"content":)" +
                              json_string(after) + R"(,"options":[false],"expectedHash":)" +
                              json_string(content_hash(before)) + "}",
                          answers.reply());
      // A read follows each save in the queue and has to see that save's content, not an older or
      // a later one.
      dispatcher.dispatch(R"({"cmd":"read_env_file","path":)" + json_string(file) + "}", answers.reply());
    }
  }  // runs what is still queued
  const auto got = answers.wait_for(2 * kSaves);
  ASSERT_EQ(got.size(), 2u * kSaves);
  const auto threads = answers.threads();
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_TRUE(got[i].ok) << i << ": " << got[i].json;
    EXPECT_NE(threads[i], std::this_thread::get_id());
    EXPECT_EQ(threads[i], threads[0]);
    // Each round queues a save and then a read, so odd indexes are reads. Index 1 gives 1 / 2 + 1
    // = 1, and the last, index 39, gives 39 / 2 + 1 = 20, the value of the final save.
    if (i % 2 == 1) {
      EXPECT_EQ(Json::parse(got[i].json)["lines"][0]["value"], std::to_string(i / 2 + 1));
    }
  }
}

// The caller (the window's thread, in the app) is free while a large read
// runs: the reply here cannot finish before dispatch() has returned, so a
// read run on the caller's thread would never see the release and time out.
// (bench/filework times a read of the largest file the app opens.)
TEST(Dispatcher, ALargeReadLeavesTheCallersThreadFree) {
  TempTree tree;
  std::string text;
  // Lines are added until the text reaches 8 << 20 bytes, which is 8 MiB. Each key carries its
  // number, so no key occurs twice.
  for (int i = 0; text.size() < (std::size_t{8} << 20); ++i) {
    text += "KEY_" + std::to_string(i) + "=value-" + std::to_string(i) + "-" + std::string(40, 'x') + "\n";
  }
  const std::string file = tree.file("app/.env", text);
  AppState state;
  register_scan(state, tree.root(), {file});
  Dispatcher dispatcher(state);
  std::promise<void> returned;
  std::shared_future<void> released = returned.get_future().share();
  std::promise<bool> answered;
  dispatcher.dispatch(R"({"cmd":"read_env_file","path":)" + json_string(file) + "}", [&](Answer answer) {
    // The result of the wait is kept rather than asserted here, and passed through `answered` so
    // that the test's own thread does the checking.
    const bool free = released.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    answered.set_value(free && answer.ok);
  });
  // Must come after dispatch(): this is what lets the waiting reply go on.
  returned.set_value();
  EXPECT_TRUE(answered.get_future().get());
}

// The page names the files it shows; a path the guard refuses is answered
// with its error and the others are watched. Reading a file moves nothing.
TEST(Dispatcher, WatchFilesWatchesWhatThePageNamesAndNothingElse) {
  TempTree tree;
  const std::string env = tree.file("app/.env", "A=1\n");
  const std::string example = tree.file("app/.env.example", "A=\n");
  const std::string unlisted = tree.file("app/.env.other", "B=1\n");
  AppState state;
  register_scan(state, tree.root(), {env, example});
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> notices;
  // The mutex, the condition variable and the list are declared before the watch, so they are
  // destroyed after it and its callback cannot outlive them. The dispatcher, which holds a pointer
  // to the watch, is declared later still and goes first.
  FileWatch watch([&](const std::string& path) {
    std::scoped_lock lock(mutex);
    notices.push_back(path);
    arrived.notify_all();
  });
  // Returns all notices so far, even on timeout. Comparing the whole list also catches an unwanted
  // notice that came before the expected one.
  auto wait_for = [&](std::size_t n) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, std::chrono::seconds(10), [&] { return notices.size() >= n; });
    return notices;
  };
  Dispatcher dispatcher(state, &watch);

  const Answer watched = call(dispatcher, R"({"cmd":"watch_files","paths":[)" + json_string(example) + "," +
                                              json_string(unlisted) + "]}");
  ASSERT_TRUE(watched.ok) << watched.json;
  // Only the refused path appears in the answer. The file that is now watched is not mentioned.
  EXPECT_EQ(Json::parse(watched.json),
            Json::parse(R"([{"path":)" + json_string(unlisted) + R"(,"error":{"type":"PathNotAllowed"}}])"));
  ASSERT_TRUE(call(dispatcher, R"({"cmd":"read_env_file","path":)" + json_string(env) + "}").ok);
  // Changed before the named file, so that a wrong notice for .env would have a chance to arrive
  // first and spoil the comparison below.
  tree.file("app/.env", "A=2\n");           // read, but not named: no notice
  tree.file("app/.env.example", "A=\nB=\n");  // named: the one notice
  EXPECT_EQ(wait_for(1), std::vector<std::string>{example});

  // A save of a watched file is the app's own change.
  ASSERT_TRUE(call(dispatcher, R"({"cmd":"watch_files","paths":[)" + json_string(env) + "]}").ok);
  ASSERT_TRUE(call(dispatcher, R"({"cmd":"write_env_file","path":)" + json_string(env) +
                                   R"(,"content":"A=3\n","options":[false]})")
                  .ok);
  // Written straight to disk, not through the dispatcher, so it counts as a change from outside.
  // The save above adds no notice of its own: the list grows from one entry to two, not three.
  tree.file("app/.env", "A=4\n");
  EXPECT_EQ(wait_for(2), (std::vector<std::string>{example, env}));
}

TEST(Dispatcher, AFailingScanAnswersItsError) {
  AppState state;
  Dispatcher dispatcher(state);
  Answers answers;
  dispatcher.dispatch(R"({"cmd":"scan_env_files","rootPath":"/no/such/folder/here"})", answers.reply());
  const auto got = answers.wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].ok);
  EXPECT_EQ(got[0].json, R"x({"type":"IoError","message":"No such file or directory (os error 2)","reason":"notFound"})x");
}

// Covers three paths to a reply: a command that succeeds, an unknown name, and a scan. The
// exception must not escape dispatch() or end the process from a worker thread. Nor may it be
// taken for a failure of the command and answered again, which would raise the count above 3. The
// counter is atomic because the replies need not share a thread.
TEST(Dispatcher, AReplyThatThrowsIsStillCalledOnlyOnce) {
  TempTree tree;
  AppState state;
  std::atomic<int> calls{0};
  const Reply throwing = [&calls](Answer) {
    ++calls;
    throw std::runtime_error("host gone");
  };
  {
    Dispatcher dispatcher(state);
    dispatcher.dispatch(R"({"cmd":"cancel_scan"})", throwing);
    dispatcher.dispatch(R"({"cmd":"nope"})", throwing);
    dispatcher.dispatch(R"({"cmd":"scan_env_files","rootPath":)" + json_string(tree.root()) + "}", throwing);
  }  // joins the scan
  EXPECT_EQ(calls.load(), 3);
}

TEST(Dispatcher, DestroyingItWaitsForRunningScansAndTheirAnswers) {
  TempTree tree;
  for (int i = 0; i < 50; ++i) tree.file("p" + std::to_string(i) + "/.env", "");
  AppState state;
  Answers answers;
  {
    Dispatcher dispatcher(state);
    for (int i = 0; i < 4; ++i) {
      dispatcher.dispatch(R"({"cmd":"scan_env_files","rootPath":)" + json_string(tree.root()) + "}", answers.reply());
    }
  }
  // threads() does not wait, so all four answers must already be there when the destructor
  // returns. A dispatcher that dropped or detached its scans would leave fewer.
  EXPECT_EQ(answers.threads().size(), 4u);
}

TEST(ThreadPerJob, FinishedThreadsAreJoinedAsNewOnesStart) {
  ThreadPerJob workers;
  for (int i = 0; i < 50; ++i) {
    // Ready only once the thread has exited, so its worker is surely done
    // when the next one starts.
    std::promise<void> exited;
    std::future<void> gone = exited.get_future();
    workers.start([&exited] { exited.set_value_at_thread_exit(); });
    // start() has to clear away the finished thread before counting the new one. Without that,
    // live() would climb to 50 over the loop.
    EXPECT_EQ(workers.live(), 1u) << "start " << i;
    // Also keeps `exited` alive until the thread is through with it, as the job holds it by
    // reference.
    gone.wait();
  }
}

TEST(ThreadPerJob, RunningThreadsAreKept) {
  ThreadPerJob workers;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  // Each job waits on its own copy of the shared future, so none can finish before set_value() and
  // all three must still be counted.
  for (int i = 0; i < 3; ++i) workers.start([gate] { gate.wait(); });
  EXPECT_EQ(workers.live(), 3u);
  release.set_value();
}

}  // namespace
}  // namespace tessary
