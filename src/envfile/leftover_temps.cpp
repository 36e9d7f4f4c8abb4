#include "envfile/leftover_temps.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "envfile/guarded_file.h"
#include "envfile/local_stamp.h"
#include "guard/path_guard.h"
#include "posix/at_file.h"

namespace tessary {
namespace {

// A save writes its copy while it is 0600 and gives it the target's bits
// only when it is whole (copy_access: with the group's and others' cleared
// where the target's group could not be kept), so a save cut short leaves
// one of these three.
bool has_a_mode_of_our_copies(const struct stat& st, const struct stat& target) {
  const mode_t mode = st.st_mode & 07777;
  const mode_t target_bits = target.st_mode & 0777;
  return mode == 0600 || mode == target_bits || mode == (target_bits & 0700);
}

bool made_by_our_saves(const struct stat& st, const struct stat& target) {
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || !has_a_mode_of_our_copies(st, target)) return false;
  const uid_t self = ::geteuid();
  return st.st_uid == self || (self == 0 && st.st_uid == target.st_uid);
}

}  // namespace

std::string temp_name_of(std::string_view target_name, std::string_view stamp) {
  return "." + std::string(target_name) + ".tmp-" + std::string(stamp);
}

bool is_temp_name_of(std::string_view name, std::string_view target_name) {
  const std::string prefix = temp_name_of(target_name, "");
  if (!name.starts_with(prefix)) return false;
  return is_stamp_suffix(name.substr(prefix.size()));
}

std::vector<std::string> leftover_temps(int folder, std::string_view target_name, const struct stat& target) {
  std::vector<std::string> found;
  // A handle of its own: the listing moves its offset and closedir closes it.
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return found;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return found;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!is_temp_name_of(name, target_name)) continue;
    const auto st = status_at(folder, name);
    if (st && made_by_our_saves(*st, target)) found.push_back(name);
  }
  ::closedir(dir);
  std::ranges::sort(found);
  return found;
}

std::expected<std::uint32_t, AppError> remove_leftover_temps(AppState& state, std::string_view path) {
  auto canonical = ensure_allowed_path(state, path);
  if (!canonical) return std::unexpected(concerning(canonical.error(), path));
  auto target = open_guarded_file(*canonical);
  if (!target) return std::unexpected(concerning(target.error(), path));
  std::uint32_t removed = 0;
  std::optional<AppError> first_failure;
  for (const std::string& name : leftover_temps(target->folder.get(), target->name, target->status)) {
    if (auto gone = unlink_at(target->folder.get(), name); gone) {
      ++removed;
    } else if (!first_failure) {
      first_failure = gone.error();
      first_failure->path = std::string(path);
    }
  }
  if (first_failure) return std::unexpected(*first_failure);
  return removed;
}

}  // namespace tessary
