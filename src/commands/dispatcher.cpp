#include "commands/dispatcher.h"

#include <exception>
#include <memory>
#include <utility>

#include "commands/answers.h"
#include "commands/cancel_scan.h"
#include "commands/command_table.h"
#include "commands/file_worker.h"
#include "commands/reply_once.h"
#include "commands/thread_per_job.h"
#include "wire/bridge_message.h"
#include "wire/command_args.h"

namespace tessary {
namespace {

// Runs `work`, which answers through `reply`; whatever escapes it (an
// allocation failure, no thread to start, a command that throws) is
// answered as an internal IoError, unless an answer went out already.
template <class Work>
void answer_guarded(ReplyOnce& reply, Work work) noexcept {
  try {
    work();
  } catch (const std::exception& e) {
    reply.send(internal_error_answer(e.what()));
  } catch (...) {
    reply.send(internal_error_answer("unknown exception"));
  }
}

}  // namespace

struct Dispatcher::Impl {
  Impl(AppState& state, FileWatch* watch, std::string program, HistoryStore* history, ValueClipboard* clipboard)
      : git_lookup{std::move(program), kGitLookupTimeLimit, &stop},
        context{state, watch, git_lookup, history, clipboard} {}

  // Reads the message and its arguments on the caller's thread, then runs
  // the call where its command's entry says; what fails before the command
  // runs is answered at once.
  void route(std::string_view text, const std::shared_ptr<ReplyOnce>& reply) {
    auto message = read_bridge_message(text);
    if (!message) return reply->send(text_failure_answer(message.error()));
    const Command* command = find_command(message->cmd);
    if (command == nullptr) return reply->send(text_failure_answer(command_not_found_text(message->cmd)));
    auto job = command->prepare(context, *message);
    if (!job) return reply->send(text_failure_answer(job.error()));
    auto run = [reply, job = std::move(*job)]() noexcept { answer_guarded(*reply, [&] { reply->send(job()); }); };
    switch (command->queue) {
      case Queue::file_worker:
        return files.post(std::move(run));
      case Queue::own_thread:
        return threads.start(std::move(run));
      case Queue::at_once:
        return run();
    }
  }

  // Raised when the dispatcher goes: a git lookup still running is killed
  // rather than waited for, so closing the app never waits on a helper.
  StopSignal stop;
  const GitLookupHelper git_lookup;
  const CommandContext context;
  // Last members: joined before the rest goes away.
  FileWorker files;
  ThreadPerJob threads;
};

Dispatcher::Dispatcher(AppState& state, FileWatch* watch, std::string git_lookup, HistoryStore* history,
                       ValueClipboard* clipboard)
    : impl_(std::make_unique<Impl>(state, watch, std::move(git_lookup), history, clipboard)) {}

Dispatcher::~Dispatcher() {
  cancel_scan(impl_->context.state);
  impl_->stop.raise();
}

void Dispatcher::dispatch(std::string_view message, Reply reply) noexcept {
  // The one barrier between the commands and the host.
  std::shared_ptr<ReplyOnce> once;
  try {
    once = std::make_shared<ReplyOnce>(std::move(reply));
  } catch (...) {
    return;  // nothing left to answer with
  }
  answer_guarded(*once, [&] { impl_->route(message, once); });
}

}  // namespace tessary
