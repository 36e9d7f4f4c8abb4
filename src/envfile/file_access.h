#pragma once
// Who owns and may read a file that the writer makes (a temporary file, a
// backup): the same as for the file it stands in for, and never more, from
// its first byte on.

#include <sys/stat.h>

#include <expected>

#include "wire/app_error.h"

namespace tessary {

// Gives `fresh` (a file this process created with mode 0600, its content
// already written) the access of the target (`target_fd`, its fstat
// `target`), in this order:
// 1. the target's owner and group (fchown) when the process may give files
//    away (root), so that a save never takes a file from its owner; else
//    the target's group alone; when the system allows neither (EPERM,
//    EINVAL), owner and group keep their defaults and every step below
//    treats the group and others as having no access;
// 2. the target's extended attributes in the "user." namespace, and its
//    access ACL ("system.posix_acl_access") only when the group was kept,
//    since its entries are read against the file's group; an access ACL the
//    file inherited from its folder and the target lacks is removed. Other
//    namespaces (security labels, trusted.*) belong to the system and are
//    left as the system set them;
// 3. the target's permission bits (rwx for owner, group, others), with group
//    and others cleared when the group could not be kept.
// Errors: IoError with the OS text of the first failing call; `fresh` is
// then left with at most its own bits.
std::expected<void, AppError> copy_access(int target_fd, const struct stat& target, int fresh);

}  // namespace tessary
