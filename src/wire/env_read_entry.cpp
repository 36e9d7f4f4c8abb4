#include "wire/env_read_entry.h"

namespace tessary {

void to_json(Json& out, const EnvReadEntry& entry) {
  out = Json::object();
  out["path"] = entry.path;
  if (entry.outcome) {
    out["document"] = Json(*entry.outcome);
  } else {
    out["error"] = Json(entry.outcome.error());
  }
}

}  // namespace tessary
