#pragma once
// watch_files: the files the page wants to hear about when another program
// changes them (the open file and those its views show).

#include <expected>
#include <string>
#include <vector>

#include "guard/app_state.h"
#include "watch/file_watch.h"
#include "wire/app_error.h"
#include "wire/json.h"

namespace tessary {

// Takes each of `paths` through the guard; the ones it admits are watched in
// place of what `watch` watched before (without a watch, nothing is). The
// answer lists the paths refused, in order, each as {"path", "error"}.
// Error: IoError "the system gives no file watch" when the watch cannot be
// had at all (then nothing is watched).
// Thread: the file worker (the watch takes its own lock).
std::expected<Json, AppError> watch_files(AppState& state, FileWatch* watch, const std::vector<std::string>& paths);

}  // namespace tessary
