#include "commands/dispatcher.h"

#include <array>
#include <exception>
#include <utility>

#include "envfile/env_batch_reader.h"
#include "envfile/env_reader.h"
#include "envfile/env_writer.h"
#include "envfile/leftover_temps.h"
#include "commands/answers.h"
#include "commands/cancel_scan.h"
#include "commands/file_worker.h"
#include "commands/reply_once.h"
#include "commands/thread_per_job.h"
#include "gitquery/git_status.h"
#include "guard/path_guard.h"
#include "scanner/scan.h"
#include "wire/bridge_message.h"
#include "wire/command_args.h"
#include "wire/env_read_entry.h"

namespace tessary {

struct Dispatcher::Impl {
  Impl(AppState& s, FileWatch* w, std::string g)
      : state(s), watch(w), git_lookup{std::move(g), kGitLookupTimeLimit, &stop} {}
  AppState& state;
  FileWatch* watch;
  // Raised when the dispatcher goes: a git lookup still running is killed
  // rather than waited for, so closing the app never waits on a helper.
  StopSignal stop;
  const GitLookupHelper git_lookup;
  // Last members: joined before the rest goes away.
  FileWorker files;
  ThreadPerJob scans;
  ThreadPerJob git_lookups;
};

namespace {

// What a command may use: the shared state, the file worker, the workers
// for scans and git lookups, the watch on the files the page shows (none
// without a page to tell) and the git lookup helper.
struct Context {
  AppState& state;
  FileWorker& files;
  ThreadPerJob& scans;
  ThreadPerJob& git_lookups;
  FileWatch* watch;
  const GitLookupHelper& git_lookup;
};

using SharedReply = std::shared_ptr<ReplyOnce>;
using Command = void (*)(Context&, const BridgeMessage&, const SharedReply&);

// A result that its command wrote as JSON text itself (the batch read: a
// few MB, written directly in a third of the time the tree takes).
struct WrittenJson {
  std::string text;
};

// A command's own outcome: its result (or null) on success, its AppError on
// failure.
template <class T>
Answer outcome_answer(const std::expected<T, AppError>& outcome) {
  if (!outcome) return error_answer(outcome.error());
  if constexpr (std::is_void_v<T>) {
    return success_answer(Json(nullptr));
  } else if constexpr (std::is_same_v<T, WrittenJson>) {
    return Answer{true, outcome->text};
  } else {
    return success_answer(Json(*outcome));
  }
}

Answer internal_error_answer(const char* what) {
  return error_answer(AppError::io(std::string("internal error: ") + what));
}

// Runs `work` where `start` puts it (a worker thread) and answers with its
// outcome; a command that throws is answered as an internal IoError.
template <class Start, class Work>
void answer_later(Start& start, const SharedReply& reply, Work work) {
  start([reply, work = std::move(work)]() mutable noexcept {
    try {
      reply->send(outcome_answer(work()));
    } catch (const std::exception& e) {
      reply->send(internal_error_answer(e.what()));
    } catch (...) {
      reply->send(internal_error_answer("unknown exception"));
    }
  });
}

// On a new thread of `workers` (scans, git lookups: each runs beside the rest).
template <class Work>
void answer_from_worker(ThreadPerJob& workers, const SharedReply& reply, Work work) {
  auto start = [&workers](std::function<void()> job) { workers.start(std::move(job)); };
  answer_later(start, reply, std::move(work));
}

// On the file worker, after every file command that came before.
template <class Work>
void answer_from_file_worker(FileWorker& files, const SharedReply& reply, Work work) {
  auto start = [&files](std::function<void()> job) { files.post(std::move(job)); };
  answer_later(start, reply, std::move(work));
}

// Each command decodes its arguments in table order; the first that fails
// ends the call before the command runs.

void run_scan(Context& ctx, const BridgeMessage& message, const SharedReply& reply) {
  auto root_path = string_arg(message, "rootPath");
  if (!root_path) return reply->send(text_failure_answer(root_path.error()));
  AppState& state = ctx.state;
  answer_from_worker(ctx.scans, reply,
                     [&state, root = std::move(*root_path)] { return scan_env_files(state, root); });
}

// On a worker, like a scan: it reads the index of every repository involved,
// megabytes for a large one, and every ignore file on the way, which on a
// cold disk can take far longer than the window may stay unresponsive.
void run_git_status(Context& ctx, const BridgeMessage& message, const SharedReply& reply) {
  auto paths = string_list_arg(message, "paths");
  if (!paths) return reply->send(text_failure_answer(paths.error()));
  AppState& state = ctx.state;
  answer_from_worker(ctx.git_lookups, reply,
                     [&state, &helper = ctx.git_lookup, paths = std::move(*paths)] { return git_status(state, paths, helper); });
}

void run_read(Context& ctx, const BridgeMessage& message, const SharedReply& reply) {
  auto path = string_arg(message, "path");
  if (!path) return reply->send(text_failure_answer(path.error()));
  AppState& state = ctx.state;
  answer_from_file_worker(ctx.files, reply, [&state, path = std::move(*path)] { return read_env_file(state, path); });
}

// Every file of the scan at once, for the page's index: each path answered
// with its text or its error, so the call itself fails only on its
// argument.
void run_read_many(Context& ctx, const BridgeMessage& message, const SharedReply& reply) {
  auto paths = string_list_arg(message, "paths");
  if (!paths) return reply->send(text_failure_answer(paths.error()));
  AppState& state = ctx.state;
  answer_from_file_worker(ctx.files, reply, [&state, paths = std::move(*paths)] {
    return std::expected<WrittenJson, AppError>(WrittenJson{env_read_entries_json(read_env_files(state, paths))});
  });
}

void run_write(Context& ctx, const BridgeMessage& message, const SharedReply& reply) {
  auto path = string_arg(message, "path");
  if (!path) return reply->send(text_failure_answer(path.error()));
  auto content = string_arg(message, "content");
  if (!content) return reply->send(text_failure_answer(content.error()));
  auto options = write_options_arg(message, "options");
  if (!options) return reply->send(text_failure_answer(options.error()));
  auto expected_hash = content_hash_arg(message, "expectedHash");
  if (!expected_hash) return reply->send(text_failure_answer(expected_hash.error()));
  AppState& state = ctx.state;
  answer_from_file_worker(ctx.files, reply,
                          [&state, watch = ctx.watch, path = std::move(*path), content = std::move(*content),
                           options = *options, expected_hash = std::move(*expected_hash)] {
                            // The watch takes this save for our own, so the page is not told of it.
                            if (watch) watch->begin_own_change(path);
                            auto written = write_env_file(state, path, content, options, expected_hash);
                            if (watch) watch->end_own_change(path);
                            return written;
                          });
}

// The files the page wants to hear about when another program changes them
// (the open file and those its views show), each through the guard; the
// answer lists the paths refused, each with its error, and the rest are
// watched in place of what was watched before.
std::expected<Json, AppError> watch_files(AppState& state, FileWatch* watch, const std::vector<std::string>& paths) {
  std::vector<std::string> admitted;
  Json refused = Json::array();
  for (const std::string& path : paths) {
    auto allowed = ensure_allowed_path(state, path);
    if (allowed) {
      admitted.push_back(path);
    } else {
      refused.push_back(Json{{"path", path}, {"error", allowed.error()}});
    }
  }
  if (watch && !watch->watch(admitted)) return std::unexpected(AppError::io("the system gives no file watch"));
  return refused;
}

void run_watch(Context& ctx, const BridgeMessage& message, const SharedReply& reply) {
  auto paths = string_list_arg(message, "paths");
  if (!paths) return reply->send(text_failure_answer(paths.error()));
  AppState& state = ctx.state;
  answer_from_file_worker(ctx.files, reply, [&state, watch = ctx.watch, paths = std::move(*paths)] {
    return watch_files(state, watch, paths);
  });
}

void run_remove_leftovers(Context& ctx, const BridgeMessage& message, const SharedReply& reply) {
  auto path = string_arg(message, "path");
  if (!path) return reply->send(text_failure_answer(path.error()));
  AppState& state = ctx.state;
  answer_from_file_worker(ctx.files, reply,
                          [&state, path = std::move(*path)] { return remove_leftover_temps(state, path); });
}

void run_cancel(Context& ctx, const BridgeMessage& /*message*/, const SharedReply& reply) {
  cancel_scan(ctx.state);
  reply->send(success_answer(Json(nullptr)));
}

constexpr std::array<std::pair<std::string_view, Command>, 8> kCommands{{
    {"scan_env_files", &run_scan},
    {"read_env_file", &run_read},
    {"read_env_files", &run_read_many},
    {"write_env_file", &run_write},
    {"cancel_scan", &run_cancel},
    {"git_status", &run_git_status},
    {"watch_files", &run_watch},
    {"remove_leftover_temps", &run_remove_leftovers},
}};

void handle(Context& ctx, std::string_view text, const SharedReply& reply) {
  auto message = read_bridge_message(text);
  if (!message) return reply->send(text_failure_answer(message.error()));
  for (const auto& [name, run] : kCommands) {
    if (name == message->cmd) return run(ctx, *message, reply);  // byte for byte
  }
  reply->send(text_failure_answer(command_not_found_text(message->cmd)));
}

}  // namespace

Dispatcher::Dispatcher(AppState& state, FileWatch* watch, std::string git_lookup)
    : impl_(std::make_unique<Impl>(state, watch, std::move(git_lookup))) {}

Dispatcher::~Dispatcher() {
  cancel_scan(impl_->state);
  impl_->stop.raise();
}

void Dispatcher::dispatch(std::string_view message, Reply reply) noexcept {
  // The one barrier between the commands and the host: whatever escapes a
  // command (allocation failure, no thread for a scan) becomes its answer.
  SharedReply once;
  try {
    once = std::make_shared<ReplyOnce>(std::move(reply));
    Context ctx{impl_->state, impl_->files, impl_->scans, impl_->git_lookups, impl_->watch, impl_->git_lookup};
    handle(ctx, message, once);
  } catch (const std::exception& e) {
    if (once) once->send(internal_error_answer(e.what()));
  } catch (...) {
    if (once) once->send(internal_error_answer("unknown exception"));
  }
}

}  // namespace tessary
