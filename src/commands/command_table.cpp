#include "commands/command_table.h"

#include <array>
#include <tuple>
#include <utility>

#include "commands/answers.h"
#include "commands/cancel_scan.h"
#include "commands/history_commands.h"
#include "commands/own_change.h"
#include "commands/watch_files.h"
#include "desktop/trash.h"
#include "envfile/env_batch_reader.h"
#include "envfile/env_reader.h"
#include "envfile/gitignore_append.h"
#include "envfile/new_env_file.h"
#include "envfile/leftover_temps.h"
#include "gitquery/git_status.h"
#include "projectfiles/read_project_files.h"
#include "scanner/scan.h"
#include "usages/find_usages.h"
#include "usages/open_usage.h"
#include "wire/command_args.h"
#include "wire/env_read_entry.h"
#include "wire/json.h"
#include "wire/path_text.h"

namespace tessary {
namespace {

using Prepared = std::expected<Job, std::string>;

// The job that applies `body` to the decoded arguments and answers with its
// outcome; or the text of the argument that failed.
template <class... Args, class Body>
Prepared job(std::expected<std::tuple<Args...>, std::string> args, Body body) {
  if (!args) return std::unexpected(std::move(args.error()));
  return Job([body = std::move(body), args = std::move(*args)]() mutable {
    return outcome_answer(std::apply(body, std::move(args)));
  });
}

// Each command: its arguments in the order they are decoded, then what it
// does with them.

Prepared scan(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("rootPath")),
             [&context](const std::string& root) { return scan_env_files(context.state, root); });
}

Prepared read(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path")),
             [&context](const std::string& path) { return read_env_file(context.state, path); });
}

// Every file of the scan at once, for the page's index: each path answered
// with its text or its error, so the call itself fails only on its
// argument.
Prepared read_many(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::texts("paths")), [&context](const std::vector<std::string>& paths) {
    WrittenJson written{env_read_entries_json(read_env_files(context.state, paths))};
    return std::expected<WrittenJson, AppError>(std::move(written));
  });
}

Prepared write(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path"), arg::text("content"), arg::write_options("options"),
                         arg::content_hash("expectedHash")),
             [&context](const std::string& path, const std::string& content, const WriteOptions& options,
                        const std::optional<std::string>& expected_hash) {
               return write_as_own_change(context.state, context.watch, context.history, path, content, options,
                                          expected_hash);
             });
}

Prepared cancel(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message), [&context]() -> std::expected<void, AppError> {
    cancel_scan(context.state);
    return {};
  });
}

Prepared status(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::texts("paths")), [&context](const std::vector<std::string>& paths) {
    return git_status(context.state, paths, context.git_lookup);
  });
}

Prepared watch(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::texts("paths")), [&context](const std::vector<std::string>& paths) {
    return watch_files(context.state, context.watch, paths);
  });
}

Prepared remove_leftovers(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path")),
             [&context](const std::string& path) { return remove_leftover_temps(context.state, path); });
}

// The manifests of a project's folder and the folders above it, for the
// page to tell how the project loads its env files.
Prepared project_files(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("rootPath")),
             [&context](const std::string& root) -> std::expected<Json, AppError> {
               auto folders = read_project_files(context.state, root);
               if (!folders) return std::unexpected(folders.error());
               return manifest_folders_json(*folders);
             });
}

Prepared usages(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("rootPath")),
             [&context](const std::string& root) { return find_usages(context.state, root); });
}

Prepared open_usage(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path")),
             [&context](const std::string& path) { return open_usage_file(context.state, path); });
}

Prepared history_list(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path")),
             [&context](const std::string& path) { return list_history(context.state, context.history, path); });
}

Prepared history_read(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path"), arg::text("versionId")),
             [&context](const std::string& path, const std::string& id) {
               return read_history_version(context.state, context.history, path, id);
             });
}

Prepared history_delete_version(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path"), arg::text("versionId")),
             [&context](const std::string& path, const std::string& id) {
               return delete_history_version(context.state, context.history, path, id);
             });
}

Prepared history_delete(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path")),
             [&context](const std::string& path) { return delete_history(context.state, context.history, path); });
}

Prepared history_move_beside(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path"), arg::optional_text("versionId")),
             [&context](const std::string& path, const std::optional<std::string>& id) {
               return move_beside_into_history(context.state, context.history, path, id);
             });
}

Prepared gitignore(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path"), arg::text("pattern")),
             [&context](const std::string& path, const std::string& pattern) -> std::expected<Json, AppError> {
               auto appended = append_to_gitignore(context.state, path, pattern);
               if (!appended) return std::unexpected(appended.error());
               return Json{{"path", lossy_utf8(appended->path)}, {"added", appended->added}};
             });
}

Prepared new_file(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("folder"), arg::text("name"), arg::text("content")),
             [&context](const std::string& folder, const std::string& name, const std::string& content) {
               return create_env_file(context.state, folder, name, content);
             });
}

Prepared duplicate_file(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path"), arg::text("name")),
             [&context](const std::string& path, const std::string& name) {
               return duplicate_env_file(context.state, path, name);
             });
}

Prepared trash_file(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("path")),
             [&context](const std::string& path) { return trash_env_file(context.state, path); });
}

// At once, on the caller's thread: in the app, the window's, where the
// desktop clipboard lives.
Prepared copy_value(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message, arg::text("value")), [&context](const std::string& value) {
    if (context.clipboard == nullptr) {
      return std::expected<void, AppError>(std::unexpected(
          AppError::io("this host has no desktop clipboard", AppError::Reason::ClipboardUnavailable)));
    }
    return context.clipboard->copy(value);
  });
}

Prepared history_list_files(const CommandContext& context, const BridgeMessage& message) {
  return job(decode_args(message), [&context]() { return history_files(context.state, context.history); });
}

// File commands share one worker, so none overlaps another. A scan walks a
// whole tree, and git_status reads the index of every repository involved
// (megabytes for a large one) and every ignore file on the way, which on a
// cold disk can take far longer than the window may stay unresponsive: each
// runs on a thread of its own, and so does find_usages, which reads a whole
// project's code. A cancel must reach a scan while it runs.
constexpr auto kCommands = std::to_array<Command>({
    {"scan_env_files", Queue::own_thread, &scan},
    {"read_env_file", Queue::file_worker, &read},
    {"read_env_files", Queue::file_worker, &read_many},
    {"write_env_file", Queue::file_worker, &write},
    {"cancel_scan", Queue::at_once, &cancel},
    {"git_status", Queue::own_thread, &status},
    {"watch_files", Queue::file_worker, &watch},
    {"remove_leftover_temps", Queue::file_worker, &remove_leftovers},
    {"list_history", Queue::file_worker, &history_list},
    {"read_history_version", Queue::file_worker, &history_read},
    {"delete_history_version", Queue::file_worker, &history_delete_version},
    {"delete_history", Queue::file_worker, &history_delete},
    {"history_files", Queue::file_worker, &history_list_files},
    {"move_beside_into_history", Queue::file_worker, &history_move_beside},
    {"add_to_gitignore", Queue::file_worker, &gitignore},
    {"create_env_file", Queue::file_worker, &new_file},
    {"duplicate_env_file", Queue::file_worker, &duplicate_file},
    {"trash_env_file", Queue::file_worker, &trash_file},
    {"copy_value", Queue::at_once, &copy_value},
    {"read_project_files", Queue::file_worker, &project_files},
    {"find_usages", Queue::own_thread, &usages},
    {"open_usage_file", Queue::file_worker, &open_usage},
});

}  // namespace

const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;  // byte for byte
  }
  return nullptr;
}

}  // namespace tessary
