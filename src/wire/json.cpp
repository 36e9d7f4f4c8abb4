/*
 * Builds a JSON tree for each record that is sent out, and turns a tree into text. A record's
 * converter starts from an empty object and assigns its keys one by one; as Json keeps insertion
 * order, moving an assignment changes the wire format. Larger records nest smaller ones through
 * Json(x), which finds the matching overload by the argument's type. Invalid UTF-8 in a string
 * goes into the tree unnoticed and is dealt with only when json_text writes it.
 */
#include "wire/json.h"

#include <type_traits>

#include "wire/git_lookup_text.h"
#include "wire/path_text.h"

namespace tessary {

void to_json(Json& out, const EnvLine& line) {
  out = Json::object();
  // The lambda is compiled once per alternative, and if constexpr drops the other branches; a
  // plain if would not compile, as BlankLine has no raw.
  std::visit(
      [&out](const auto& l) {
        using T = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<T, BlankLine>) {
          out["kind"] = "blank";
        } else if constexpr (std::is_same_v<T, CommentLine>) {
          out["kind"] = "comment";
          out["raw"] = l.raw;
        } else if constexpr (std::is_same_v<T, KvLine>) {
          out["kind"] = "kv";
          out["key"] = l.key;
          out["value"] = l.value;
          out["hasExport"] = l.has_export;
          out["raw"] = l.raw ? Json(*l.raw) : Json(nullptr);
        } else {
          // An alternative added to EnvLine stops the build here instead of going out as
          // "unknown".
          static_assert(std::is_same_v<T, UnknownLine>);
          out["kind"] = "unknown";
          out["raw"] = l.raw;
        }
      },
      line);
}

void to_json(Json& out, const EnvFileRef& file) {
  out = Json::object();
  out["id"] = file.id;
  out["absolutePath"] = file.absolute_path;
  out["fileName"] = file.file_name;
  out["folderPath"] = file.folder_path;
  out["size"] = file.size;
  out["modifiedAt"] = file.modified_at;
}

void to_json(Json& out, const ProjectGroup& group) {
  out = Json::object();
  out["id"] = group.id;
  out["name"] = group.name;
  out["rootPath"] = group.root_path;
  // Set before the loop, since an empty list would otherwise leave the key out altogether.
  out["envFiles"] = Json::array();
  for (const auto& file : group.env_files) out["envFiles"].push_back(Json(file));
  out["projectFiles"] = Json::array();
  for (const auto& name : group.project_files) out["projectFiles"].push_back(name);
}

void to_json(Json& out, const ScanResult& result) {
  out = Json::object();
  out["rootPath"] = result.root_path;
  out["groups"] = Json::array();
  for (const auto& group : result.groups) out["groups"].push_back(Json(group));
  out["skipped"] = Json::array();
  for (const auto& folder : result.skipped) out["skipped"].push_back(folder);
  out["skippedCount"] = result.skipped_count;
}

void to_json(Json& out, const EnvDocument& document) {
  out = Json::object();
  out["file"] = Json(document.file);
  out["lines"] = Json::array();
  for (const auto& line : document.lines) out["lines"].push_back(Json(line));
  out["contentHash"] = document.content_hash;
  out["lineEnding"] = document.line_ending;
  out["text"] = document.text;
  // Only when there are some: the record stays as it always was otherwise.
  if (document.leftover_temps > 0) out["leftoverTemps"] = document.leftover_temps;
  // Written only when true: the key is missing, not false, for a file that can be written.
  if (document.read_only) out["readOnly"] = true;
}

void to_json(Json& out, const GitFileStatus& status) {
  out = Json::object();
  out["path"] = status.path;
  out["state"] = std::string(git_state_name(status.state));
  out["backupIgnored"] = status.backup_ignored ? Json(*status.backup_ignored) : Json(nullptr);
}

void to_json(Json& out, const GitPathRefused& refused) {
  out = Json::object();
  out["path"] = refused.path;
  out["error"] = Json(refused.error);
}

void to_json(Json& out, const GitStatusEntry& entry) {
  // The record fills `out` itself, with no wrapper around it, so a reader tells the two apart by
  // their keys: "state" for an answer, "error" for a refusal.
  std::visit([&out](const auto& record) { to_json(out, record); }, entry);
}

void to_json(Json& out, const AppError& error) {
  out = Json::object();
  out["type"] = std::string(kind_name(error.kind));
  if (error.kind == AppError::Kind::IoError) out["message"] = error.message;
  // The page picks its sentence by the reason, never by the message's words.
  if (error.kind == AppError::Kind::IoError || error.kind == AppError::Kind::FileChanged) {
    out["reason"] = std::string(reason_name(error.reason));
  }
  // Tested on the reason alone, whatever the kind. An IoError with this reason gets type, message,
  // reason and cause, in that order.
  if (error.reason == AppError::Reason::HistoryUnavailable) out["cause"] = std::string(reason_name(error.cause));
  if (!error.path.empty()) out["path"] = lossy_utf8(error.path);
}

std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tessary
