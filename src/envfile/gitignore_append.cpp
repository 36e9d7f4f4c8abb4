/*
 * Adds one pattern line to the .gitignore beside a guarded env file. The env path must pass the
 * guard, and a folder at or above it must hold a .git, before anything is written. The status of
 * the name then decides: an absent file is made whole and renamed into a free name, an existing
 * one is read, searched and rewritten through the env writer. Asking again for a line already
 * there writes nothing.
 */
#include "envfile/gitignore_append.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "envfile/env_writer.h"
#include "envfile/guarded_file.h"
#include "envfile/local_stamp.h"
#include "envfile/made_file.h"
#include "guard/path_guard.h"
#include "posix/at_file.h"
#include "posix/file_io.h"
#include "posix/folder_handle.h"
#include "posix/path_split.h"

namespace tessary {
namespace {

constexpr char kName[] = ".gitignore";

// Climbs to the root: for /a/b it tries /a/b/.git, /a/.git, then /.git, as the root is tested
// before the loop stops. Any kind of entry counts, so a .git that is a plain file, as in a linked
// worktree, is found too.
bool in_repository(std::string folder) {
  while (true) {
    struct stat st {};
    if (::lstat(join_path(folder, ".git").c_str(), &st) == 0) return true;
    if (folder == "/" || folder.empty()) return false;
    folder = std::string(split_path(folder).folder);
  }
}

// Compares whole lines, less one trailing CR, so a CRLF file matches; "/.env" or ".env " does not
// match ".env".
bool has_line(std::string_view text, std::string_view line) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view current = text.substr(0, end);
    if (current.ends_with('\r')) current.remove_suffix(1);
    if (current == line) return true;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}

// A new .gitignore: made whole under a temporary name, then linked into
// place only while ".gitignore" is still free.
std::expected<void, AppError> make_new(int folder, std::string_view content) {
  auto stamp = local_stamp();
  if (!stamp) return std::unexpected(stamp.error());
  auto temp = create_fresh_file(folder, std::string(".") + kName + ".tmp-" + *stamp);
  if (!temp) return std::unexpected(temp.error());
  if (auto written = write_all(temp->fd(), content); !written) return written;
  // Set on the descriptor, so the umask does not narrow it, and before the flush that makes bytes
  // and mode durable together.
  if (::fchmod(temp->fd(), 0644) != 0) return std::unexpected(AppError::from_errno(errno));
  if (auto flushed = full_flush(temp->fd()); !flushed) return flushed;
  // If another program made a .gitignore since the status check, this fails with EEXIST and leaves
  // that file as it is.
  if (::renameat2(folder, temp->name().c_str(), folder, kName, RENAME_NOREPLACE) != 0) {
    return std::unexpected(AppError::from_errno(errno));
  }
  temp->keep();
  return full_flush(folder);
}

}  // namespace

std::expected<GitignoreAppend, AppError> append_to_gitignore(AppState& state, std::string_view env_path,
                                                             std::string_view pattern) {
  // The length 3 is given because the literal would otherwise end at its NUL, and NUL would go
  // unchecked.
  if (pattern.empty() || pattern.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos) {
    return std::unexpected(AppError::io("not a pattern line", AppError::Reason::InvalidName));
  }
  auto canonical = ensure_allowed_path(state, env_path);
  if (!canonical) return std::unexpected(concerning(canonical.error(), env_path));
  const std::string folder_path(split_path(*canonical).folder);
  if (!in_repository(folder_path)) {
    return std::unexpected(AppError::io("no git repository holds this folder", AppError::Reason::NotInRepository));
  }
  const std::string target = join_path(folder_path, kName);
  auto folder = open_folder_no_links(folder_path);
  if (!folder) return std::unexpected(concerning(folder.error(), target));

  const auto existing = status_at(folder->get(), kName);
  if (!existing) {
    // Only ENOENT means the name is free; any other failure says nothing about whether a file is
    // there.
    if (existing.error().os_error != ENOENT) return std::unexpected(concerning(existing.error(), target));
    auto made = make_new(folder->get(), std::string(pattern) + "\n");
    if (!made) return std::unexpected(concerning(made.error(), target));
    return GitignoreAppend{target, true};
  }
  auto file = open_guarded_file(target);
  if (!file) return std::unexpected(concerning(file.error(), target));
  auto text = read_all(file->file.get());
  if (!text) return std::unexpected(concerning(text.error(), target));
  if (has_line(*text, pattern)) return GitignoreAppend{target, false};
  std::string content = std::move(*text);
  // Without this, "a" plus ".env" would merge into the single pattern "a.env"; an empty file gets
  // no blank first line.
  if (!content.empty() && !content.ends_with('\n')) content += '\n';
  content += pattern;
  content += '\n';
  auto written = write_guarded_env_file(target, content, WriteOptions{});
  if (!written) return std::unexpected(concerning(written.error(), target));
  return GitignoreAppend{target, true};
}

}  // namespace tessary
