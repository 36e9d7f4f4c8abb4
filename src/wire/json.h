#pragma once
// JSON conversion of the records that leave the core. Keys are written in
// their wire order and always present; an absent optional value is null.
// The functions follow nlohmann's to_json convention, so containers of
// records convert on their own: `Json(result)`.

#include <string>

#include <nlohmann/json.hpp>

#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// Keeps keys in insertion order, which is the wire order.
using Json = nlohmann::ordered_json;

// EnvLine: `kind` first; blank has no other key; kv writes `raw` as null
// when absent.
void to_json(Json& out, const EnvLine& line);
void to_json(Json& out, const EnvFileRef& file);
// `envFiles` and `projectFiles` are arrays, empty when there is nothing to list.
void to_json(Json& out, const ProjectGroup& group);
// `groups` and `skipped` are arrays, empty when there is nothing to list;
// `skippedCount` is always written, 0 when nothing was skipped.
void to_json(Json& out, const ScanResult& result);
void to_json(Json& out, const EnvDocument& document);
// {"path", "state", "backupIgnored"}; the state as "tracked", "ignored",
// "untracked", "none" or "unknown"; backupIgnored null when absent.
void to_json(Json& out, const GitFileStatus& status);
// {"path", "error"}, the error as below.
void to_json(Json& out, const GitPathRefused& refused);
// Whichever of the two records the entry holds.
void to_json(Json& out, const GitStatusEntry& entry);
// {"type": name}, plus "message" for IoError only, "reason" for IoError and
// FileChanged, "cause" for the reason historyUnavailable, and "path" when known.
void to_json(Json& out, const AppError& error);

// Compact JSON text. Never throws on text that is not valid UTF-8: such
// bytes come out as U+FFFD.
std::string json_text(const Json& value);

}  // namespace tessary
