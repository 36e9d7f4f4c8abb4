#include "wire/env_read_entry.h"

namespace tessary {

void to_json(Json& out, const EnvReadEntry& entry) {
  out = Json::object();
  out["path"] = entry.path;
  if (entry.outcome) {
    out["file"] = Json(entry.outcome->file);
    out["text"] = entry.outcome->text;
    out["contentHash"] = entry.outcome->content_hash;
  } else {
    out["error"] = Json(entry.outcome.error());
  }
}

}  // namespace tessary
