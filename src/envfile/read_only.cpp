/*
 * Tells whether files and folders can be written, judged for the effective user.
 */
#include "envfile/read_only.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tessary {

bool is_read_only(int folder, const std::string& name, const struct stat& status) {
  // Tested first because root can pass faccessat even without this bit.
  if ((status.st_mode & S_IWUSR) == 0) return true;
  if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0) return false;
  return errno == EACCES || errno == EPERM || errno == EROFS;
}

bool folder_is_writable(int folder) { return ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0; }

}  // namespace tessary
