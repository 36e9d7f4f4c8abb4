/*
 * Splits the requested paths by the guard's verdict, passes the admitted ones to the watch in a
 * single call and returns the refusals.
 */
#include "commands/watch_files.h"

#include "guard/path_guard.h"

namespace tessary {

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
  // Called even when no path was admitted, so an empty list also replaces the earlier one.
  if (watch && !watch->watch(admitted)) return std::unexpected(AppError::io("the system gives no file watch"));
  return refused;
}

}  // namespace tessary
