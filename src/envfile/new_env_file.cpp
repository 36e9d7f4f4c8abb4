/*
 * Makes a new env file, from given content or as a copy of an admitted file, so that its name
 * appears only once the content is whole. Both entry points check the name first, then the folder
 * or source path against the scan's state, and hand an open folder handle to make_file, which
 * writes, flushes and renames. Only after that succeeds does the canonical path join the allowed
 * files. The returned record carries the path as the caller spelled it.
 */
#include "envfile/new_env_file.h"

#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "envfile/env_reader.h"
#include "envfile/file_access.h"
#include "envfile/guarded_file.h"
#include "envfile/local_stamp.h"
#include "envfile/made_file.h"
#include "guard/path_guard.h"
#include "posix/at_file.h"
#include "posix/file_io.h"
#include "posix/folder_handle.h"
#include "posix/path_split.h"
#include "posix/real_path.h"

namespace tessary {
namespace {

AppError invalid_name() { return AppError::io("not a name for an env file", AppError::Reason::InvalidName); }

// Where the new file goes: the canonical folder, inside the scan's root.
std::expected<std::string, AppError> admitted_folder(AppState& state, std::string_view folder) {
  std::optional<std::string> root;
  {
    // The root is copied out so that the mutex is not held while the folder is resolved.
    std::scoped_lock lock(state.scan_root.mutex);
    root = state.scan_root.value;
  }
  if (!root) return std::unexpected(AppError::invalid_root_path());
  auto canonical = real_path(folder);
  if (!canonical) return std::unexpected(concerning(canonical.error(), folder));
  // The canonical folder is compared, not the one sent: a link inside the root may lead outside
  // it.
  if (!is_within(*canonical, *root)) return std::unexpected(AppError::path_not_allowed());
  return canonical;
}

// Made whole under a temporary name, with the access of `like` when given
// (else 0600), then linked into place only while `name` is free.
std::expected<struct stat, AppError> make_file(int folder, const std::string& name, std::string_view content,
                                               const GuardedFile* like) {
  auto stamp = local_stamp();
  if (!stamp) return std::unexpected(stamp.error());
  // The same form as temp_name_of gives, so is_temp_name_of recognises a copy left by an
  // interruption: ".env" becomes "..env.tmp-" and 14 digits.
  auto temp = create_fresh_file(folder, "." + name + ".tmp-" + *stamp);
  if (!temp) return std::unexpected(temp.error());
  if (auto written = write_all(temp->fd(), content); !written) return std::unexpected(written.error());
  if (like != nullptr) {
    if (auto access = copy_access(like->file.get(), like->status, temp->fd()); !access) {
      return std::unexpected(access.error());
    }
  }
  // Flushed before the rename, or a power cut could leave the final name on a file whose content
  // never reached the disk.
  if (auto flushed = full_flush(temp->fd()); !flushed) return std::unexpected(flushed.error());
  // RENAME_NOREPLACE makes the test for a free name and the move one step, so a file that appears
  // at the name meanwhile gives EEXIST and is not overwritten.
  if (::renameat2(folder, temp->name().c_str(), folder, name.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return std::unexpected(AppError::io("a file of that name exists", AppError::Reason::AlreadyExists));
    return std::unexpected(AppError::from_errno(errno));
  }
  // Each return above leaves the temporary file to MadeFile's destructor, which removes it; from
  // here the file stays.
  temp->keep();
  auto st = status_at(folder, name);
  if (!st) return std::unexpected(st.error());
  // The new name is an entry of the folder, so it needs the folder's own flush to outlast a power
  // cut.
  if (auto flushed = full_flush(folder); !flushed) return std::unexpected(flushed.error());
  return st;
}

// Takes the scan root's mutex before the allowed files'. Code that needs both must keep this
// order, or two threads can deadlock.
void admit(AppState& state, const std::string& canonical) {
  std::scoped_lock root_lock(state.scan_root.mutex);
  std::scoped_lock files_lock(state.allowed_files.mutex);
  state.allowed_files.value.insert(canonical);
}

}  // namespace

bool is_new_env_file_name(std::string_view name) noexcept {
  if (name == ".env") return true;
  // ".env." alone is 5 characters long and is refused; ".env.local" passes. The loop below refuses
  // "/", so a name cannot point into another folder.
  if (!name.starts_with(".env.") || name.size() == 5) return false;
  for (const char c : name.substr(5)) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::expected<EnvFileRef, AppError> create_env_file(AppState& state, std::string_view folder, std::string_view name,
                                                    std::string_view content) {
  if (!is_new_env_file_name(name)) return std::unexpected(invalid_name());
  auto canonical = admitted_folder(state, folder);
  if (!canonical) return std::unexpected(canonical.error());
  const std::string requested = join_path(folder, name);
  auto handle = open_folder_no_links(*canonical);
  if (!handle) return std::unexpected(concerning(handle.error(), folder));
  auto made = make_file(handle->get(), std::string(name), content, nullptr);
  if (!made) return std::unexpected(concerning(made.error(), requested));
  admit(state, join_path(*canonical, name));
  return env_file_record(requested, *made);
}

std::expected<EnvFileRef, AppError> duplicate_env_file(AppState& state, std::string_view path,
                                                       std::string_view name) {
  if (!is_new_env_file_name(name)) return std::unexpected(invalid_name());
  auto canonical = ensure_allowed_path(state, path);
  if (!canonical) return std::unexpected(concerning(canonical.error(), path));
  auto source = open_guarded_file(*canonical);
  if (!source) return std::unexpected(concerning(source.error(), path));
  auto bytes = read_all(source->file.get());
  if (!bytes) return std::unexpected(concerning(bytes.error(), path));
  const std::string requested = join_path(split_path(path).folder, name);
  // Goes through the folder handle the source was opened from, so the copy lands beside the file
  // that was read even if the path changes meanwhile.
  auto made = make_file(source->folder.get(), std::string(name), *bytes, &*source);
  if (!made) return std::unexpected(concerning(made.error(), requested));
  admit(state, join_path(split_path(*canonical).folder, name));
  return env_file_record(requested, *made);
}

}  // namespace tessary
