#pragma once
// The commands the page can call: for each, its name, where it runs, and
// how a message becomes the work of one call.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"
#include "gitquery/git_lookup_helper.h"
#include "guard/app_state.h"
#include "commands/value_clipboard.h"
#include "history/history_store.h"
#include "watch/file_watch.h"
#include "wire/bridge_message.h"

namespace tessary {

// Where a command runs (dispatcher.h says what each promises).
enum class Queue {
  file_worker,  // the one file worker, after every file command before it
  own_thread,   // a thread of its own, beside everything else
  at_once,      // the caller's thread, before dispatch() returns
};

// What a command may use: the shared state, the watch on the files the page
// shows (none without a page to tell), the git lookup helper, and the
// history of saved files (none: the history commands fail). All of it
// outlives every call.
struct CommandContext {
  AppState& state;
  FileWatch* watch;
  const GitLookupHelper& git_lookup;
  HistoryStore* history = nullptr;
  // The desktop clipboard for copy_value (none: it fails).
  ValueClipboard* clipboard = nullptr;
};

// One call with its arguments decoded: run once, on its command's queue, it
// gives the answer. It may throw (the dispatcher answers for it then).
using Job = std::function<Answer()>;

struct Command {
  std::string_view name;
  Queue queue;
  // Decodes the message's arguments, on the caller's thread: the call's
  // job, or the text answered in its place (the first argument that fails).
  std::expected<Job, std::string> (*prepare)(const CommandContext& context, const BridgeMessage& message);
};

// The command called `name`, matched byte for byte; nullptr when none is.
const Command* find_command(std::string_view name);

}  // namespace tessary
