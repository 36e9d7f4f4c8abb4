/*
 * Answers the page's history calls and builds the keeper that a save hands its old bytes to. A
 * call that names a file first turns the path into a key through target_of, then works with that
 * key on the store, on the copies lying in the file's own folder, or on both. The calls that
 * delete or move end in listing(), so the page gets the state after the change. Moving and
 * deleting take several separate steps with no lock around them here, and count on the file worker
 * to keep other file commands out.
 */
#include "commands/history_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "guard/path_guard.h"
#include "history/beside_copies.h"
#include "history/history_path.h"
#include "posix/at_file.h"
#include "posix/folder_handle.h"
#include "posix/path_split.h"
#include "wire/path_text.h"
#include "envfile/content_hash.h"
#include "posix/file_io.h"

namespace tessary {
namespace {

AppError no_store() { return AppError::io("no folder for the history (neither XDG_DATA_HOME nor HOME is set)"); }

Json version_json(const HistoryVersion& v) {
  return Json{{"id", v.id}, {"keptAt", v.kept_at}, {"size", v.size}, {"contentHash", v.content_hash}};
}

// The folder holding the file at `key` (a history path), when it exists.
std::expected<UniqueFd, AppError> folder_of(const std::string& key) {
  return open_folder_no_links(split_path(key).folder);
}

// A folder that cannot be opened or read counts as one without copies, so the kept versions can
// still be listed after the file's folder is gone.
std::vector<BesideCopy> copies_beside(const std::string& key) {
  auto folder = folder_of(key);
  if (!folder) return {};
  auto copies = beside_copies(folder->get(), split_path(key).name);
  return copies ? std::move(*copies) : std::vector<BesideCopy>{};
}

// `key` does the looking up; `requested` is only echoed, so the page gets back the path it sent.
std::expected<Json, AppError> listing(HistoryStore& store, const std::string& key, std::string_view requested) {
  auto versions = store.list(key);
  if (!versions) return std::unexpected(versions.error());
  Json out = Json::object();
  out["path"] = lossy_utf8(requested);
  out["versions"] = Json::array();
  for (const HistoryVersion& v : *versions) out["versions"].push_back(version_json(v));
  out["beside"] = Json::array();
  for (const BesideCopy& copy : copies_beside(key)) {
    out["beside"].push_back(Json{{"id", copy.id},
                                 {"name", lossy_utf8(copy.name)},
                                 {"modifiedAt", copy.modified_at},
                                 {"size", copy.size},
                                 {"contentHash", copy.content_hash}});
  }
  return out;
}

// The store and the key of `path`, or why there are none.
struct Target {
  // A reference, since target_of fails when there is no store: whoever holds a Target needs no
  // null check.
  HistoryStore& store;
  std::string key;
};
// The path is judged first, so a refused path gives its own error even when there is no store
// either. A store with an empty folder counts as none.
std::expected<Target, AppError> target_of(AppState& state, HistoryStore* history, std::string_view path) {
  auto key = history_path_of(state, path);
  if (!key) return std::unexpected(key.error());
  if (history == nullptr || history->folder().empty()) return std::unexpected(no_store());
  return Target{*history, std::move(*key)};
}

// Copied out under the lock, so the caller works on with one root whatever another thread sets
// meanwhile.
std::optional<std::string> scan_root(AppState& state) {
  std::scoped_lock lock(state.scan_root.mutex);
  return state.scan_root.value;
}

}  // namespace

// The function returned keeps a reference to `state` and the bare `history` pointer, so both must
// outlive it. Its checks run at each keep, against the root set at that moment.
KeepOldBytes history_keeper(AppState& state, HistoryStore* history, std::uint32_t versions_kept) {
  return [&state, history, versions_kept](std::string_view canonical,
                                         std::string_view old_bytes) -> std::expected<void, AppError> {
    if (history == nullptr || history->folder().empty()) return std::unexpected(no_store());
    if (const auto root = scan_root(state)) {
      if (auto outside = history->ensure_outside(*root); !outside) return outside;
    }
    auto kept = history->keep(canonical, old_bytes, now_millis(), versions_kept);
    if (!kept) return std::unexpected(kept.error());
    return {};
  };
}

std::expected<Json, AppError> list_history(AppState& state, HistoryStore* history, std::string_view path) {
  auto target = target_of(state, history, path);
  if (!target) return std::unexpected(concerning(target.error(), path));
  return listing(target->store, target->key, path);
}

std::expected<Json, AppError> read_history_version(AppState& state, HistoryStore* history, std::string_view path,
                                                   std::string_view id) {
  auto target = target_of(state, history, path);
  if (!target) return std::unexpected(concerning(target.error(), path));
  // The id decides the source: one that beside_copy_name accepts for this file's name is read from
  // the folder, any other is looked up in the store.
  if (const auto name = beside_copy_name(id, split_path(target->key).name)) {
    auto folder = folder_of(target->key);
    if (!folder) return std::unexpected(concerning(folder.error(), path));
    auto bytes = read_beside_copy(folder->get(), *name);
    if (!bytes) return std::unexpected(concerning(bytes.error(), path));
    if (!is_valid_utf8(*bytes)) return std::unexpected(AppError::io("stream did not contain valid UTF-8"));
    // The folder is listed again for the copy's id and time. Size and hash come from the bytes
    // just read, so they fit the text sent.
    for (const BesideCopy& copy : copies_beside(target->key)) {
      if (copy.name != *name) continue;
      // A braced list is evaluated left to right, so size and hash are taken before the text is
      // moved out.
      return Json{{"id", copy.id}, {"keptAt", copy.modified_at}, {"size", bytes->size()},
                  {"contentHash", content_hash(*bytes)}, {"text", std::move(*bytes)}};
    }
    return std::unexpected(AppError::from_errno(ENOENT));
  }
  auto text = target->store.read(target->key, id);
  if (!text) return std::unexpected(text.error());
  if (!is_valid_utf8(*text)) return std::unexpected(AppError::io("stream did not contain valid UTF-8"));
  auto versions = target->store.list(target->key);
  if (!versions) return std::unexpected(versions.error());
  // read() gave only the bytes; the time, size and hash for the answer come from the listed
  // record.
  const auto it = std::ranges::find(*versions, id, &HistoryVersion::id);
  if (it == versions->end()) return std::unexpected(AppError::from_errno(ENOENT));
  Json out = version_json(*it);
  out["text"] = std::move(*text);
  return out;
}

// Works on the store alone: copies beside the file stay, and still appear under "beside" in the
// answer.
std::expected<Json, AppError> delete_history_version(AppState& state, HistoryStore* history, std::string_view path,
                                                     std::string_view id) {
  auto target = target_of(state, history, path);
  if (!target) return std::unexpected(concerning(target.error(), path));
  if (auto removed = target->store.remove(target->key, id); !removed) return std::unexpected(removed.error());
  return listing(target->store, target->key, path);
}

std::expected<Json, AppError> delete_history(AppState& state, HistoryStore* history, std::string_view path) {
  auto target = target_of(state, history, path);
  if (!target) return std::unexpected(concerning(target.error(), path));
  if (auto removed = target->store.remove_all(target->key); !removed) return std::unexpected(removed.error());
  return listing(target->store, target->key, path);
}

// Each copy is kept, read back, compared and unlinked before the next is touched. If the second of
// three cannot be kept, the first is already in the history, the other two still lie beside the
// file, and a later call takes up those two.
std::expected<Json, AppError> move_beside_into_history(AppState& state, HistoryStore* history,
                                                       std::string_view path, const std::optional<std::string>& id) {
  auto target = target_of(state, history, path);
  if (!target) return std::unexpected(concerning(target.error(), path));
  if (const auto root = scan_root(state)) {
    if (auto outside = target->store.ensure_outside(*root); !outside) {
      return std::unexpected(AppError::history_unavailable(outside.error()));
    }
  }
  auto folder = folder_of(target->key);
  if (!folder) return std::unexpected(concerning(folder.error(), path));
  const std::string_view name = split_path(target->key).name;
  auto copies = beside_copies(folder->get(), name);
  if (!copies) return std::unexpected(concerning(copies.error(), path));
  // Checked ahead of the loop, which would skip every copy for an unknown id and end in success.
  if (id && std::ranges::find(*copies, *id, &BesideCopy::id) == copies->end()) {
    return std::unexpected(AppError::from_errno(ENOENT));
  }
  for (const BesideCopy& copy : *copies) {
    if (id && copy.id != *id) continue;
    auto bytes = read_beside_copy(folder->get(), copy.name);
    if (!bytes) return std::unexpected(concerning(bytes.error(), path));
    // Hashed from the bytes handed to keep(), not taken from the listing, so the comparison below
    // covers exactly what was stored.
    const std::string hash = content_hash(*bytes);
    // Moved in with room for all: a limit must not drop a copy on its way.
    auto kept = target->store.keep(target->key, *bytes, copy.modified_at, kMaxVersionsKept);
    if (!kept) return std::unexpected(AppError::history_unavailable(kept.error()));
    // Removed only once the history gives the same bytes back.
    auto back = target->store.read(target->key, kept->id);
    if (!back || content_hash(*back) != hash) {
      return std::unexpected(AppError::history_unavailable(AppError::io("the kept copy does not match")));
    }
    if (auto gone = unlink_at(folder->get(), copy.name); !gone) return std::unexpected(concerning(gone.error(), path));
  }
  // One flush of the folder after the loop covers all the removals.
  if (auto flushed = full_flush(folder->get()); !flushed) return std::unexpected(concerning(flushed.error(), path));
  return listing(target->store, target->key, path);
}

std::expected<Json, AppError> history_files(AppState& state, HistoryStore* history) {
  const auto root = scan_root(state);
  if (!root) return std::unexpected(AppError::invalid_root_path());
  if (history == nullptr || history->folder().empty()) return std::unexpected(no_store());
  auto files = history->files();
  if (!files) return std::unexpected(files.error());
  // Compared byte by byte, so "/p/Z.env" comes before "/p/a.env".
  std::ranges::sort(*files, {}, &HistoryFile::path);
  Json out = Json::array();
  for (const HistoryFile& file : *files) {
    // With the root "/p", an entry for "/p/a/.env" is listed, while one for "/p" itself is left
    // out.
    if (file.path == *root || !is_within(file.path, *root)) continue;
    struct stat st {};
    // lstat does not follow a link in the last place, so a link whose target is gone still counts
    // as existing.
    const bool exists = ::lstat(file.path.c_str(), &st) == 0;
    out.push_back(Json{{"path", lossy_utf8(file.path)},
                       {"versions", file.versions},
                       {"newestAt", file.newest_at},
                       {"exists", exists}});
  }
  return out;
}

}  // namespace tessary
