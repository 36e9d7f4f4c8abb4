#include "envfile/file_access.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "posix/xattrs.h"

namespace tessary {
namespace {

constexpr std::string_view kAccessAcl = "system.posix_acl_access";

// The attributes that decide or describe the file for its user and that a
// file's owner may set: user data and the access ACL.
bool is_copied(std::string_view name) { return name.starts_with("user.") || name == kAccessAcl; }

std::expected<void, AppError> copy_attributes(int target_fd, int fresh, bool group_kept) {
  auto wanted = xattr_names(target_fd);
  if (!wanted) return std::unexpected(wanted.error());
  std::erase_if(*wanted, [&](const std::string& name) {
    return !is_copied(name) || (name == kAccessAcl && !group_kept);
  });
  auto present = xattr_names(fresh);
  if (!present) return std::unexpected(present.error());
  for (const auto& name : *present) {
    if (is_copied(name) && std::find(wanted->begin(), wanted->end(), name) == wanted->end()) {
      if (auto removed = remove_xattr(fresh, name); !removed) return removed;
    }
  }
  for (const auto& name : *wanted) {
    auto value = read_xattr(target_fd, name);
    if (!value) return std::unexpected(value.error());
    if (auto written = write_xattr(fresh, name, *value); !written) return written;
  }
  return {};
}

// Gives `fresh` the target's owner where this process may (root saving
// another user's file: the file must stay theirs), and its group. Says
// whether the group was kept.
std::expected<bool, AppError> copy_owner_and_group(const struct stat& target, int fresh) {
  if (target.st_uid != ::geteuid()) {
    if (::fchown(fresh, target.st_uid, target.st_gid) == 0) return true;
    if (errno != EPERM && errno != EINVAL) return std::unexpected(AppError::from_errno(errno));
  }
  if (::fchown(fresh, static_cast<uid_t>(-1), target.st_gid) == 0) return true;
  if (errno != EPERM && errno != EINVAL) return std::unexpected(AppError::from_errno(errno));
  return false;
}

}  // namespace

std::expected<void, AppError> copy_access(int target_fd, const struct stat& target, int fresh) {
  const auto owned = copy_owner_and_group(target, fresh);
  if (!owned) return std::unexpected(owned.error());
  const bool group_kept = *owned;
  if (auto copied = copy_attributes(target_fd, fresh, group_kept); !copied) return copied;
  // Last, because setting an ACL rewrites the group bits from its mask; the
  // target's bits agree with its own ACL, so this leaves that ACL intact.
  const mode_t bits = target.st_mode & (group_kept ? 0777 : 0700);
  if (::fchmod(fresh, bits) != 0) return std::unexpected(AppError::from_errno(errno));
  return {};
}

}  // namespace tessary
