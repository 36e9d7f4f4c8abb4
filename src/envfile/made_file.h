#pragma once
// Files a save makes beside its target (the temporary file, a backup): made
// fresh under a free name, private from their creation, and taken away again
// when the save fails, so that no copy of the content is left lying around.

#include <sys/types.h>

#include <expected>
#include <string>

#include "posix/unique_fd.h"
#include "wire/app_error.h"

namespace tessary {

// A file this command created in a folder (a handle it does not own, which
// must outlive it). Removed when it goes out of scope unless kept; the
// removal touches the name only while it still holds the file made here.
class MadeFile {
 public:
  MadeFile(int folder, std::string name, UniqueFd file, dev_t device, ino_t inode);
  MadeFile(MadeFile&& other) noexcept;
  MadeFile& operator=(MadeFile&&) = delete;
  MadeFile(const MadeFile&) = delete;
  MadeFile& operator=(const MadeFile&) = delete;
  ~MadeFile();

  int fd() const { return file_.get(); }
  const std::string& name() const { return name_; }
  // The file stays: it became the target, or it is a finished backup.
  void keep() { kept_ = true; }

 private:
  int folder_;
  std::string name_;
  UniqueFd file_;
  dev_t device_;
  ino_t inode_;
  bool kept_ = false;
};

// Creates `base` in `folder`, or when that name is taken, the first free
// name of `base` + "-1", "-2", ..., "-9999": exclusively (O_CREAT | O_EXCL |
// O_NOFOLLOW), for writing, with mode 0600. Whatever already is at a name, a
// leftover of an earlier save included, is never opened or reused.
// Errors, as IoError: ELOOP's text when a taken name is a symbolic link
// (planted to send the file elsewhere: the save stops rather than work
// around it); EEXIST's when all 10000 names are taken; the open's own error.
std::expected<MadeFile, AppError> create_fresh_file(int folder, const std::string& base);

}  // namespace tessary
