/*
 * Lists, reads, writes and removes extended attributes through an open descriptor, so renaming or
 * replacing the path does not change which file is meant. Both reading calls share sized_query,
 * which reports a bare errno; xattr_names needs that number to tell an unsupported file system
 * from other failures. The descriptor stays the caller's to close.
 */
#include "posix/xattrs.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <utility>

namespace tessary {
namespace {

// Runs a size-then-fill query: `query(nullptr, 0)` gives the size needed,
// `query(buffer, size)` fills it. The attribute may grow between the two
// calls (ERANGE), so the pair is repeated until the fill fits. Fails with
// the errno value.
template <class Query>
std::expected<std::string, int> sized_query(Query query) {
  while (true) {
    const ssize_t needed = query(nullptr, 0);
    if (needed < 0) return std::unexpected(errno);
    std::string buffer(static_cast<std::size_t>(needed), '\0');
    // An empty result must return here: a second call with size 0 would again only ask for the
    // size.
    if (needed == 0) return buffer;
    const ssize_t got = query(buffer.data(), buffer.size());
    if (got >= 0) {
      // The data may also have shrunk since it was measured; the unused tail is cut off.
      buffer.resize(static_cast<std::size_t>(got));
      return buffer;
    }
    if (errno != ERANGE) return std::unexpected(errno);
  }
}

}  // namespace

std::expected<std::vector<std::string>, AppError> xattr_names(int fd) {
  auto list = sized_query([fd](char* buffer, std::size_t size) { return ::flistxattr(fd, buffer, size); });
  std::vector<std::string> names;
  if (!list) {
    if (list.error() == ENOTSUP) return names;
    return std::unexpected(AppError::from_errno(list.error()));
  }
  // Names come back to back, each ended by a NUL. They are copied out, since the buffer dies with
  // this call.
  std::string_view rest = *list;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) break;
    if (end > 0) names.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return names;
}

std::expected<std::string, AppError> read_xattr(int fd, const std::string& name) {
  auto value =
      sized_query([&](char* buffer, std::size_t size) { return ::fgetxattr(fd, name.c_str(), buffer, size); });
  if (!value) return std::unexpected(AppError::from_errno(value.error()));
  return std::move(*value);
}

std::expected<void, AppError> write_xattr(int fd, const std::string& name, std::string_view value) {
  if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
    return std::unexpected(AppError::from_errno(errno));
  }
  return {};
}

std::expected<void, AppError> remove_xattr(int fd, const std::string& name) {
  // ENODATA means the attribute was not there, which is the state asked for.
  if (::fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) {
    return std::unexpected(AppError::from_errno(errno));
  }
  return {};
}

}  // namespace tessary
