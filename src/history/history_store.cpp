/*
 * Keeps replaced file contents in one folder per source path, with the version files as the record
 * and index.json as a cache of their headers. Calls open the history folder, then the file's
 * folder below it, and work relative to those descriptors. load_versions is the shared step: it
 * answers from the index when that matches the version files present and reads the headers
 * otherwise. Changes touch version files first and the index last, so an interruption between the
 * two leaves an index that the next load finds stale and replaces.
 */
#include "history/history_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "digest/sha256.h"
#include "envfile/content_hash.h"
#include "envfile/made_file.h"
#include "guard/path_guard.h"
#include "history/folder_names.h"
#include "history/version_file.h"
#include "posix/at_file.h"
#include "posix/file_io.h"
#include "posix/path_split.h"
#include "posix/real_path.h"
#include "posix/unique_fd.h"

namespace tessary {
namespace {

using Versions = std::vector<HistoryVersion>;
constexpr char kIndexName[] = "index.json";
constexpr mode_t kFolderMode = 0700;

// Fills in a path only where the failing step gave none, so a more exact one survives.
AppError failure(const AppError& error, std::string_view where) {
  AppError said = error;
  if (said.path.empty()) said.path = std::string(where);
  return said;
}

// The same error as a missing file gives, so a malformed id and an absent version look alike to
// the caller.
AppError not_found() { return AppError::from_errno(ENOENT); }

// Newest first; ids break ties, so the order is the same on every listing.
void sort_newest_first(Versions& versions) {
  // keep relies on this order: the front is the version to compare new content with, the back is
  // the next to drop.
  std::ranges::sort(versions, [](const HistoryVersion& a, const HistoryVersion& b) {
    return a.kept_at != b.kept_at ? a.kept_at > b.kept_at : a.id > b.id;
  });
}

// The folder `name` in `parent`, without following a link; made with mode
// 0700 when `make` and it is missing. A folder of ours found with wider
// bits is narrowed: what it holds is secret.
std::expected<UniqueFd, AppError> open_folder_in(int parent, const std::string& name, bool make) {
  auto folder = open_at(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (!folder && make && folder.error().os_error == ENOENT) {
    // EEXIST means that someone else made the folder between the two calls. The open below then
    // decides, and still refuses a link.
    if (::mkdirat(parent, name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
      return std::unexpected(AppError::from_errno(errno));
    }
    folder = open_at(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  }
  if (!folder) return folder;
  if (make) {
    auto st = status_of(folder->get());
    if (!st) return std::unexpected(st.error());
    // The mode given to mkdirat is cut by the umask, and a folder found here may have any bits, so
    // all of them are compared, setuid, setgid and sticky included. Calls without `make` leave the
    // mode alone.
    if ((st->st_mode & 07777) != kFolderMode && ::fchmod(folder->get(), kFolderMode) != 0) {
      return std::unexpected(AppError::from_errno(errno));
    }
  }
  return folder;
}

// The history folder itself. Its parents (the user's data folder and
// "tessary") are made as needed, 0700, and may be links (a data folder kept
// elsewhere); the history folder is not followed through a link.
std::expected<UniqueFd, AppError> open_base(const std::string& absolute, bool make) {
  // default_history_folder answers an empty string when it finds no place. A relative path is
  // refused as well, since it would depend on the working directory.
  if (absolute.empty() || absolute.front() != '/') {
    return std::unexpected(AppError::io("no folder for the history (neither XDG_DATA_HOME nor HOME is set)"));
  }
  const PathParts parts = split_path(absolute);
  std::string parent_path(parts.folder);
  UniqueFd parent(::open(parent_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Only a missing parent is built, and only for a call that may create; any other failure to open
  // is reported below.
  if (!parent && errno == ENOENT && make) {
    // mkdir -p of the parents, each relative to the one before.
    UniqueFd at(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string_view rest = parent_path;
    while (!rest.empty()) {
      while (rest.starts_with('/')) rest.remove_prefix(1);
      // For "/home/u/data" the rounds yield "home", "u" and "data": `rest` keeps its leading
      // slash, which the next round strips. A trailing slash leaves an empty component, which is
      // skipped.
      const std::size_t slash = rest.find('/');
      const std::string component(rest.substr(0, slash));
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
      if (component.empty()) continue;
      // Tried for every component, so EEXIST is the normal answer for those already there.
      if (::mkdirat(at.get(), component.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        return std::unexpected(AppError::from_errno(errno, parent_path));
      }
      auto next = open_at(at.get(), component, O_RDONLY | O_DIRECTORY);
      if (!next) return std::unexpected(failure(next.error(), parent_path));
      at = std::move(*next);
    }
    parent = std::move(at);
  } else if (!parent) {
    return std::unexpected(AppError::from_errno(errno, parent_path));
  }
  auto base = open_folder_in(parent.get(), std::string(parts.name), make);
  if (!base) return std::unexpected(failure(base.error(), absolute));
  return base;
}

// Writes `bytes` to `name` in `folder` as a save does: a fresh 0600 file,
// flushed, renamed over the name, then the folder flushed.
std::expected<void, AppError> write_atomically(int folder, const std::string& name, std::string_view bytes) {
  // The temporary file lies in the target folder because a rename cannot cross file systems. Its
  // bytes are flushed before the rename, so that after a crash the name does not stand for
  // unwritten data, and the folder is flushed afterwards to make the rename itself last. keep() is
  // called only once the temporary name is gone.
  auto temp = create_fresh_file(folder, "." + name + ".tmp");
  if (!temp) return std::unexpected(temp.error());
  if (auto written = write_all(temp->fd(), bytes); !written) return written;
  if (auto flushed = full_flush(temp->fd()); !flushed) return flushed;
  if (auto renamed = rename_at(folder, temp->name(), name); !renamed) return renamed;
  temp->keep();
  return full_flush(folder);
}


// The path stands once for the whole list, as all versions in a folder belong to one file.
std::string index_text(std::string_view path, const Versions& versions) {
  nlohmann::ordered_json index = {{"path", path}, {"versions", nlohmann::ordered_json::array()}};
  for (const HistoryVersion& v : versions) {
    index["versions"].push_back(
        {{"id", v.id}, {"keptAt", v.kept_at}, {"size", v.size}, {"contentHash", v.content_hash}});
  }
  // The replace handler matters for a path that is not UTF-8: by default dump throws on such
  // bytes.
  return index.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The index's versions when it lists exactly `ids`, each well-formed.
std::optional<Versions> read_index(int folder, const std::set<std::string>& ids) {
  // Each failure in here answers nullopt, which tells load_versions to rebuild; a bad index is
  // never an error for the caller.
  auto text = read_regular_at(folder, kIndexName);
  if (!text) return std::nullopt;
  // With exceptions turned off, malformed text gives a discarded value, which the is_object test
  // below rejects.
  const auto index = nlohmann::json::parse(*text, nullptr, false);
  if (!index.is_object() || !index.contains("path") || !index["path"].is_string() || !index.contains("versions") ||
      !index["versions"].is_array()) {
    return std::nullopt;
  }
  Versions versions;
  std::set<std::string> listed;
  for (const auto& entry : index["versions"]) {
    if (!entry.is_object()) return std::nullopt;
    const auto id = entry.find("id");
    const auto kept_at = entry.find("keptAt");
    const auto size = entry.find("size");
    const auto hash = entry.find("contentHash");
    if (id == entry.end() || !id->is_string() || kept_at == entry.end() || !kept_at->is_number_integer() ||
        size == entry.end() || !size->is_number_unsigned() || hash == entry.end() || !hash->is_string()) {
      return std::nullopt;
    }
    HistoryVersion v{id->get<std::string>(), index["path"].get<std::string>(), kept_at->get<std::int64_t>(),
                     size->get<std::uint64_t>(), hash->get<std::string>()};
    // The id is derived again from the time and hash, so an entry whose fields do not belong
    // together discredits the whole index.
    if (!is_version_id(v.id) || version_id_of(v.kept_at, v.content_hash) != v.id) return std::nullopt;
    // A set hides repeats: without this test an index naming one version twice would still equal
    // `ids` below and show it twice.
    if (!listed.insert(v.id).second) return std::nullopt;
    versions.push_back(std::move(v));
  }
  // Catches a change that stopped before its index was written: with files A, B and C on disk and
  // only A and B listed, the index is dropped. A listed version whose file is gone has the same
  // effect.
  if (listed != ids) return std::nullopt;
  return versions;
}

// One file's folder, opened: its versions from the index, or rebuilt from
// the version files' headers (and the index written again, as far as the
// folder lets it be: a listing works on a folder it cannot write).
std::expected<Versions, AppError> load_versions(int folder) {
  auto names = folder_names(folder);
  if (!names) return std::unexpected(names.error());
  std::set<std::string> ids;
  for (const std::string& name : *names) {
    // index.json and other names that hold no well-formed id are passed over.
    if (auto id = id_of_version_file(name)) ids.insert(*id);
  }
  if (auto indexed = read_index(folder, ids)) {
    sort_newest_first(*indexed);
    return std::move(*indexed);
  }
  Versions rebuilt;
  std::string path;
  for (const std::string& id : ids) {
    auto bytes = read_regular_at(folder, version_file_name(id));
    if (!bytes) continue;
    auto decoded = decode_version(*bytes, id);
    // A file whose header is not whole is no version that can be shown;
    // it is left as it is.
    if (!decoded) continue;
    path = decoded->version.path;
    rebuilt.push_back(std::move(decoded->version));
  }
  sort_newest_first(rebuilt);
  // With nothing decoded there is no path to write, so no index is made.
  if (!rebuilt.empty()) (void)write_atomically(folder, kIndexName, index_text(path, rebuilt));
  return rebuilt;
}

// Hashing gives a name of fixed length without slashes, whatever the path's length or bytes.
std::string file_folder_name(std::string_view path) { return sha256_hex(path); }

bool is_file_folder_name(std::string_view name) {
  return name.size() == 64 && name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Removes everything in a file's folder, then the folder.
std::expected<void, AppError> remove_file_folder(int base, const std::string& name) {
  auto folder = open_folder_in(base, name, false);
  // No folder means nothing to delete, so repeating a removal succeeds.
  if (!folder) return folder.error().os_error == ENOENT ? std::expected<void, AppError>() : std::unexpected(folder.error());
  auto names = folder_names(folder->get());
  if (!names) return std::unexpected(names.error());
  // The names were collected before the first unlink, so deleting does not disturb a listing under
  // way. The first failure ends the loop and leaves the remaining entries for another call.
  for (const std::string& entry : *names) {
    if (auto gone = unlink_at(folder->get(), entry); !gone) return gone;
  }
  // AT_REMOVEDIR removes only an empty folder, so the entries must go first, and one added
  // meanwhile makes this fail.
  if (::unlinkat(base, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    return std::unexpected(AppError::from_errno(errno));
  }
  return full_flush(base);
}

}  // namespace

// A relative or empty XDG_DATA_HOME counts as unset and HOME is tried next. An empty result is not
// an error here; open_base reports it on first use.
std::string default_history_folder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/tessary/history";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/tessary/history";
  return {};
}

// Wall-clock time, since the stamps are shown as dates and must keep their meaning across
// restarts.
std::int64_t now_millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

HistoryStore::HistoryStore(std::string folder) : folder_(std::move(folder)) {}

std::expected<void, AppError> HistoryStore::ensure_outside(std::string_view root) const {
  // The folder or, until it is made, the nearest of its parents that exists.
  std::string probe = folder_;
  while (true) {
    // Resolving first means that a parent which is a link is judged by its target. For
    // "/home/u/.local/share/tessary/history" with "tessary" not yet made, the probe climbs two
    // steps and "/home/u/.local/share" is compared with `root`.
    auto resolved = real_path(probe);
    if (resolved) {
      if (is_within(*resolved, root)) {
        return std::unexpected(AppError::io("the history folder lies inside the scanned folder", AppError::Reason::Other));
      }
      return {};
    }
    const PathParts parts = split_path(probe);
    // Splitting "/" gets no further up, so without this stop the loop would not end.
    if (parts.folder.empty() || parts.folder == probe) return {};
    probe = std::string(parts.folder);
  }
}

std::expected<HistoryVersion, AppError> HistoryStore::keep(std::string_view path, std::string_view content,
                                                           std::int64_t kept_at, std::size_t limit) {
  // A limit of 0 becomes 1, so the trimming below cannot empty the folder; 5000 becomes 1000.
  limit = std::clamp<std::size_t>(limit, 1, kMaxVersionsKept);
  auto base = open_base(folder_, true);
  if (!base) return std::unexpected(base.error());
  const std::string name = file_folder_name(path);
  auto folder = open_folder_in(base->get(), name, true);
  if (!folder) return std::unexpected(failure(folder.error(), folder_));
  // Makes the entry of a newly made file folder durable before anything in it is relied on.
  if (auto flushed = full_flush(base->get()); !flushed) return std::unexpected(failure(flushed.error(), folder_));

  auto versions = load_versions(folder->get());
  if (!versions) return std::unexpected(failure(versions.error(), folder_));
  HistoryVersion version{{}, std::string(path), kept_at, content.size(), content_hash(content)};
  version.id = version_id_of(kept_at, version.content_hash);
  // Only the newest version is compared: saving A, B and A again at different times keeps three
  // versions, while A, A keeps one.
  if (!versions->empty() && versions->front().content_hash == version.content_hash) return versions->front();
  for (const HistoryVersion& v : *versions) {
    // Same millisecond and same leading hash digits: writing would replace that version's file, so
    // the existing one is answered instead.
    if (v.id == version.id) return v;
  }

  // Written before any old version is dropped, so a full disk costs no history. If a later step
  // fails, this file is already whole and the next load finds it by its name.
  if (auto written = write_atomically(folder->get(), version_file_name(version.id), encode_version(version, content));
      !written) {
    return std::unexpected(failure(written.error(), folder_));
  }
  versions->push_back(version);
  sort_newest_first(*versions);
  // A loop, because the limit may have shrunk since the last call: with 50 versions kept and a
  // limit of 10, the push makes 51 and 41 are dropped, the oldest first.
  while (versions->size() > limit) {
    if (auto gone = unlink_at(folder->get(), version_file_name(versions->back().id)); !gone) {
      return std::unexpected(failure(gone.error(), folder_));
    }
    versions->pop_back();
  }
  // Last, so that it describes the files as they now are.
  if (auto indexed = write_atomically(folder->get(), kIndexName, index_text(path, *versions)); !indexed) {
    return std::unexpected(failure(indexed.error(), folder_));
  }
  return version;
}

std::expected<std::vector<HistoryVersion>, AppError> HistoryStore::list(std::string_view path) {
  auto base = open_base(folder_, false);
  // A history folder not yet made means no history; other failures are passed on. Opening without
  // `make` keeps a listing from creating folders.
  if (!base) return base.error().os_error == ENOENT ? Versions{} : std::expected<Versions, AppError>(std::unexpected(base.error()));
  auto folder = open_folder_in(base->get(), file_folder_name(path), false);
  if (!folder) {
    if (folder.error().os_error == ENOENT) return Versions{};
    return std::unexpected(failure(folder.error(), folder_));
  }
  auto versions = load_versions(folder->get());
  if (!versions) return std::unexpected(failure(versions.error(), folder_));
  return versions;
}

std::expected<std::string, AppError> HistoryStore::read(std::string_view path, std::string_view id) {
  // The id becomes part of a file name below. This check limits it to digits, one hyphen and
  // lower-case hex, so it can hold no slash or dot.
  if (!is_version_id(id)) return std::unexpected(not_found());
  auto base = open_base(folder_, false);
  if (!base) return std::unexpected(base.error());
  auto folder = open_folder_in(base->get(), file_folder_name(path), false);
  if (!folder) return std::unexpected(failure(folder.error(), folder_));
  // Goes straight to the version file, so a stale or missing index does not matter here.
  auto bytes = read_regular_at(folder->get(), version_file_name(id));
  if (!bytes) return std::unexpected(failure(bytes.error(), folder_));
  auto decoded = decode_version(*bytes, id);
  if (!decoded || decoded->version.path != path) return std::unexpected(AppError::io("the kept version is damaged"));
  std::string content = bytes->substr(decoded->content_offset);
  // decode_version compared the length and the id, but not the content. A changed byte that leaves
  // the length alone shows only in this hash over everything.
  if (content_hash(content) != decoded->version.content_hash) {
    return std::unexpected(AppError::io("the kept version is damaged"));
  }
  return content;
}

std::expected<void, AppError> HistoryStore::remove(std::string_view path, std::string_view id) {
  if (!is_version_id(id)) return std::unexpected(not_found());
  auto base = open_base(folder_, false);
  if (!base) return std::unexpected(base.error());
  const std::string name = file_folder_name(path);
  auto folder = open_folder_in(base->get(), name, false);
  if (!folder) return std::unexpected(failure(folder.error(), folder_));
  auto versions = load_versions(folder->get());
  if (!versions) return std::unexpected(failure(versions.error(), folder_));
  // Looked up among the loaded versions, so a file whose header does not decode is not found here,
  // even if its name fits.
  const auto it = std::ranges::find(*versions, id, &HistoryVersion::id);
  if (it == versions->end()) return std::unexpected(not_found());
  // The file goes before the index: if the index then stays unwritten, it lists a version with no
  // file, and the next load rebuilds it without that version.
  if (auto gone = unlink_at(folder->get(), version_file_name(id)); !gone) {
    return std::unexpected(failure(gone.error(), folder_));
  }
  versions->erase(it);
  // Also clears index.json and whatever else still lies in the folder, which would otherwise keep
  // it from being removed.
  if (versions->empty()) {
    auto removed = remove_file_folder(base->get(), name);
    if (!removed) return std::unexpected(failure(removed.error(), folder_));
    return {};
  }
  if (auto indexed = write_atomically(folder->get(), kIndexName, index_text(path, *versions)); !indexed) {
    return std::unexpected(failure(indexed.error(), folder_));
  }
  return {};
}

// Works on folder entries without loading versions, so damaged headers or a damaged index do not
// stand in the way.
std::expected<void, AppError> HistoryStore::remove_all(std::string_view path) {
  auto base = open_base(folder_, false);
  if (!base) return base.error().os_error == ENOENT ? std::expected<void, AppError>() : std::unexpected(base.error());
  auto removed = remove_file_folder(base->get(), file_folder_name(path));
  if (!removed) return std::unexpected(failure(removed.error(), folder_));
  return {};
}

std::expected<std::vector<HistoryFile>, AppError> HistoryStore::files() {
  std::vector<HistoryFile> found;
  auto base = open_base(folder_, false);
  if (!base) return base.error().os_error == ENOENT ? std::expected<std::vector<HistoryFile>, AppError>(found)
                                                    : std::unexpected(base.error());
  auto names = folder_names(base->get());
  if (!names) return std::unexpected(failure(names.error(), folder_));
  for (const std::string& name : *names) {
    if (!is_file_folder_name(name)) continue;
    auto folder = open_folder_in(base->get(), name, false);
    // A folder that cannot be opened or loaded is skipped, so that it does not hide the others;
    // only the history folder's own errors fail the call.
    if (!folder) continue;
    auto versions = load_versions(folder->get());
    if (!versions || versions->empty()) continue;
    // A folder is named from its file's path: one whose versions name
    // another path was not made by this store and is passed over.
    if (file_folder_name(versions->front().path) != name) continue;
    // The list is sorted newest first, so the front gives the newest time.
    found.push_back({versions->front().path, static_cast<std::uint32_t>(versions->size()), versions->front().kept_at});
  }
  return found;
}

}  // namespace tessary
