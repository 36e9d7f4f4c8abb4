/*
 * Collects manifest files from a folder and each of its parents up to the scanned root, and turns
 * the result into JSON. The start path is made canonical and checked against the root before any
 * folder is opened. A manifest that cannot be read becomes an entry holding its error, while a
 * folder that cannot be opened fails the whole call. The list runs from the innermost folder
 * outwards.
 */
#include "projectfiles/read_project_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>

#include "guard/path_guard.h"
#include "posix/at_file.h"
#include "posix/file_io.h"
#include "posix/folder_handle.h"
#include "posix/path_split.h"
#include "posix/real_path.h"
#include "wire/path_text.h"

namespace tessary {
namespace {

// Returns a copy, so the lock is not held during the file work that follows.
std::optional<std::string> scanned_root(AppState& state) {
  std::scoped_lock lock(state.scan_root.mutex);
  return state.scan_root.value;
}

AppError not_regular(const std::string& path, std::string_view what) {
  AppError error = AppError::io(std::string(what), AppError::Reason::NotRegularFile);
  error.path = path;
  return error;
}

// One manifest in the open folder `dir`; nullopt when there is none.
std::optional<ManifestFile> read_manifest(int dir, const std::string& folder, std::string_view name) {
  const std::string entry(name);
  const std::string path = folder + "/" + entry;
  auto status = status_at(dir, entry);
  if (!status) {
    // ENOENT alone counts as absent; any other failure, such as a denied permission, is reported
    // in the entry.
    if (status.error().os_error == ENOENT) return std::nullopt;
    return ManifestFile{entry, std::unexpected(concerning(status.error(), path))};
  }
  // Tested before the regular-file check, which a link would fail too, so that the message names
  // the link.
  if (S_ISLNK(status->st_mode)) return ManifestFile{entry, std::unexpected(not_regular(path, "a symbolic link, not followed"))};
  if (!S_ISREG(status->st_mode)) return ManifestFile{entry, std::unexpected(not_regular(path, "not a regular file"))};
  if (static_cast<std::uint64_t>(status->st_size) > kMaxManifestSize) {
    AppError error = AppError::io("file is too large (" + std::to_string(status->st_size) + " bytes; the limit is 1 MiB)",
                                  AppError::Reason::TooLarge);
    error.path = path;
    return ManifestFile{entry, std::unexpected(error)};
  }
  // O_NOFOLLOW: a link put in its place since is refused; O_NONBLOCK: so is a FIFO, without a hang.
  auto file = open_at(dir, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!file) return ManifestFile{entry, std::unexpected(concerning(file.error(), path))};
  // The entry may have changed between the status and the open, so the type is checked again on
  // the handle itself.
  auto opened = status_of(file->get());
  if (!opened) return ManifestFile{entry, std::unexpected(concerning(opened.error(), path))};
  if (!S_ISREG(opened->st_mode)) return ManifestFile{entry, std::unexpected(not_regular(path, "not a regular file"))};
  // The file can grow after its size was checked; the one extra byte shows that without reading
  // the rest.
  auto text = read_up_to(file->get(), kMaxManifestSize + 1);
  if (!text) return ManifestFile{entry, std::unexpected(concerning(text.error(), path))};
  if (text->size() > kMaxManifestSize) {
    AppError error = AppError::io("file is too large (the limit is 1 MiB)", AppError::Reason::TooLarge);
    error.path = path;
    return ManifestFile{entry, std::unexpected(error)};
  }
  if (!is_valid_utf8(*text)) {
    AppError error = AppError::io("stream did not contain valid UTF-8");
    error.path = path;
    return ManifestFile{entry, std::unexpected(error)};
  }
  return ManifestFile{entry, std::move(*text)};
}

}  // namespace

std::expected<std::vector<ManifestFolder>, AppError> read_project_files(AppState& state, std::string_view root_path) {
  // Taken once: a root that changes meanwhile does not move the end of this climb.
  const auto root = scanned_root(state);
  if (!root) return std::unexpected(AppError::invalid_root_path());
  auto folder = real_path(root_path);
  if (!folder) return std::unexpected(concerning(folder.error(), root_path));
  if (!is_within(*folder, *root)) return std::unexpected(AppError::path_not_allowed());

  std::vector<ManifestFolder> folders;
  std::string current = *folder;
  while (true) {
    // A link swapped in since the path was resolved makes this open fail rather than lead
    // elsewhere.
    auto dir = open_folder_no_links(current);
    if (!dir) return std::unexpected(concerning(dir.error(), lossy_utf8(current)));
    ManifestFolder listed{current, {}};
    for (std::string_view name : kManifestNames) {
      if (auto file = read_manifest(dir->get(), current, name)) listed.files.push_back(std::move(*file));
    }
    folders.push_back(std::move(listed));
    // The climb ends only where the text equals the root's, which is why the start must lie within
    // it. With root "/p", a start of "/p/a/b" lists "/p/a/b", "/p/a" and "/p".
    if (current == *root) break;
    current = std::string(split_path(current).folder);
    if (current.empty()) current = "/";
  }
  return folders;
}

Json manifest_folders_json(const std::vector<ManifestFolder>& folders) {
  Json out = Json::array();
  for (const ManifestFolder& folder : folders) {
    Json files = Json::array();
    for (const ManifestFile& file : folder.files) {
      Json entry{{"name", file.name}};
      if (file.text) {
        entry["text"] = *file.text;
      } else {
        Json error;
        to_json(error, file.text.error());
        entry["error"] = error;
      }
      files.push_back(std::move(entry));
    }
    out.push_back(Json{{"path", lossy_utf8(folder.path)}, {"files", std::move(files)}});
  }
  return out;
}

}  // namespace tessary
