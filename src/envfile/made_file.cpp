#include "envfile/made_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "posix/at_file.h"

namespace tessary {

MadeFile::MadeFile(int folder, std::string name, UniqueFd file, dev_t device, ino_t inode)
    : folder_(folder), name_(std::move(name)), file_(std::move(file)), device_(device), inode_(inode) {}

MadeFile::MadeFile(MadeFile&& other) noexcept
    : folder_(other.folder_),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      device_(other.device_),
      inode_(other.inode_),
      kept_(std::exchange(other.kept_, true)) {}

MadeFile::~MadeFile() {
  if (kept_) return;
  // Another program may have put something else at the name meanwhile (the
  // folder may be shared); only the file made here is removed. Nothing more
  // can be done about a failed removal on a path that is already failing.
  const auto now = status_at(folder_, name_);
  if (now && now->st_dev == device_ && now->st_ino == inode_) (void)unlink_at(folder_, name_);
}

std::expected<MadeFile, AppError> create_fresh_file(int folder, const std::string& base) {
  constexpr unsigned kLastSuffix = 9999;
  for (unsigned suffix = 0;; ++suffix) {
    std::string name = suffix == 0 ? base : base + "-" + std::to_string(suffix);
    auto file = open_at(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (file) {
      auto status = status_of(file->get());
      if (!status) {
        (void)unlink_at(folder, name);  // made a moment ago, exclusively
        return std::unexpected(status.error());
      }
      return MadeFile(folder, std::move(name), std::move(*file), status->st_dev, status->st_ino);
    }
    if (file.error() != AppError::from_errno(EEXIST)) return std::unexpected(file.error());
    const auto taken = status_at(folder, name);
    if (taken && S_ISLNK(taken->st_mode)) return std::unexpected(AppError::from_errno(ELOOP));
    if (suffix == kLastSuffix) return std::unexpected(AppError::from_errno(EEXIST));
  }
}

}  // namespace tessary
