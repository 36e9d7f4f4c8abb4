#pragma once
// Extended attributes of an open file, as error values. POSIX ACLs are
// among them: "system.posix_acl_access" holds a file's access ACL.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "wire/app_error.h"

namespace tessary {

// The names of every extended attribute of `fd` that this process may see,
// in the order the file system lists them; none on a file system without
// extended attributes (ENOTSUP). Other failures: IoError with the OS text.
std::expected<std::vector<std::string>, AppError> xattr_names(int fd);

// The value of attribute `name` of `fd` (bytes, possibly empty).
std::expected<std::string, AppError> read_xattr(int fd, const std::string& name);

// Creates or replaces attribute `name` of `fd`.
std::expected<void, AppError> write_xattr(int fd, const std::string& name, std::string_view value);

// Removes attribute `name` of `fd`; one that is already gone is no error.
std::expected<void, AppError> remove_xattr(int fd, const std::string& name);

}  // namespace tessary
