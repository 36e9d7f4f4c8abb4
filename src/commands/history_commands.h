#pragma once
// The commands of the history (history/history_store.h): what the page's
// History panel lists, reads and deletes, and what a save keeps first.
// Every one runs on the file worker, after and before the saves.
//
// A path is the file's absolutePath as the scan gave it; the file need not
// exist any more (history_path_of). A version id is one a listing gave.
// Answers (JSON):
//   a listing: {"path", "versions": [{"id","keptAt","size","contentHash"}]
//              newest first, "beside": [{"id","name","modifiedAt","size",
//              "contentHash"}] oldest first}
//   a version read: {"id","keptAt","size","contentHash","text"} (a copy
//              beside the file: keptAt is its modification time)

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "envfile/env_writer.h"
#include "guard/app_state.h"
#include "history/history_store.h"
#include "wire/app_error.h"
#include "wire/json.h"

namespace tessary {

// What write_env_file hands the replaced content to when the page keeps
// history: the store, after the check that it lies outside the scanned
// folder, keeping at most `versions_kept` versions. No store: every keep
// fails ("no folder for the history").
KeepOldBytes history_keeper(AppState& state, HistoryStore* history, std::uint32_t versions_kept);

// list_history: the listing of the file at `path`.
std::expected<Json, AppError> list_history(AppState& state, HistoryStore* history, std::string_view path);

// read_history_version: one version's text. Errors: notFound (an id no
// listing gave), "the kept version is damaged", "stream did not contain
// valid UTF-8" (the page holds text only).
std::expected<Json, AppError> read_history_version(AppState& state, HistoryStore* history, std::string_view path,
                                                   std::string_view id);

// delete_history_version, delete_history: the listing afterwards.
std::expected<Json, AppError> delete_history_version(AppState& state, HistoryStore* history, std::string_view path,
                                                     std::string_view id);
std::expected<Json, AppError> delete_history(AppState& state, HistoryStore* history, std::string_view path);

// move_beside_into_history: the copies beside the file (or the one of
// `id`), each kept as a version (at its modification time), read back and
// compared by hash, then removed from the folder; the listing afterwards.
// Errors: historyUnavailable (the history cannot take one: it stays beside
// the file), notFound for an id no listing gave, the OS error of a removal.
std::expected<Json, AppError> move_beside_into_history(AppState& state, HistoryStore* history,
                                                       std::string_view path, const std::optional<std::string>& id);

// history_files: every file inside the last scan's root that has history,
// [{"path","versions","newestAt","exists"}], sorted by path; `exists` is
// false for a file deleted since.
std::expected<Json, AppError> history_files(AppState& state, HistoryStore* history);

}  // namespace tessary
