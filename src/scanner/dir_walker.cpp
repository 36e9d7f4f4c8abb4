#include "scanner/dir_walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "posix/path_split.h"

namespace tessary {
namespace {

constexpr int kOpenDir = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

EntryKind kind_of_mode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::Directory;
  if (S_ISREG(mode)) return EntryKind::RegularFile;
  if (S_ISLNK(mode)) return EntryKind::Symlink;
  return EntryKind::Other;
}

// The entry's own type, from the listing when it knows it, else from an lstat
// of the name inside its folder. Fails with an errno (the entry vanished, ...).
std::expected<EntryKind, int> kind_of_entry(int dir_fd, const DirStream::Entry& entry) {
  switch (entry.type) {
    case DT_DIR: return EntryKind::Directory;
    case DT_REG: return EntryKind::RegularFile;
    case DT_LNK: return EntryKind::Symlink;
    case DT_UNKNOWN: break;
    default: return EntryKind::Other;
  }
  struct stat st {};
  // The name ends in a NUL inside the listing's buffer.
  if (fstatat(dir_fd, entry.name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::unexpected(errno);
  return kind_of_mode(st.st_mode);
}

}  // namespace

DirWalker::DirWalker(std::string root, Prune prune, std::size_t max_open)
    : path_(std::move(root)), prune_(prune), max_open_(std::max<std::size_t>(max_open, 2)),
      root_len_(path_.size()) {}

DirWalker::~DirWalker() {
  for (Frame& frame : stack_) close_frame(frame);
}

const WalkItem* DirWalker::next() {
  if (!started_) return start();
  if (descend_pending_) {
    descend_pending_ = false;
    if (const WalkItem* error = descend()) return error;
  } else if (!stack_.empty()) {
    path_.resize(stack_.back().path_len);
  }
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    std::string_view name;
    EntryKind kind = EntryKind::Other;
    int error = 0;
    const Step step = read_entry(top, name, kind, error);
    if (step == Step::End || (error != 0 && name.empty())) {
      // A folder that cannot be read further ends here; its error names it.
      const std::size_t len = top.path_len;
      close_frame(top);
      stack_.pop_back();
      if (error != 0) return yield_error(len, error, WalkFailure::Folder);
      if (!stack_.empty()) path_.resize(stack_.back().path_len);
      continue;
    }
    if (error != 0) {
      append_name(name);
      return yield_error(path_.size(), error, WalkFailure::Entry);
    }
    if (prune_(kind, name)) continue;
    return yield_entry(name, kind);
  }
  return nullptr;
}

const WalkItem* DirWalker::start() {
  started_ = true;
  struct stat st {};
  if (lstat(path_.c_str(), &st) != 0) return yield_error(root_len_, errno, WalkFailure::Entry);
  const EntryKind kind = kind_of_mode(st.st_mode);
  const std::string_view name = last_component(path_);
  if (prune_(kind, name)) return nullptr;
  item_ = WalkItem{.path = path_, .name = name, .kind = kind, .depth = 0, .error = 0, .failure = WalkFailure::None};
  descend_pending_ = kind == EntryKind::Directory;
  return &item_;
}

// Opens the folder yielded last and pushes it. Returns an error item when it
// cannot be opened, else nullptr.
const WalkItem* DirWalker::descend() {
  int fd = -1;
  if (stack_.empty()) {
    make_room(1);
    fd = open(path_.c_str(), kOpenDir);
  } else {
    if (stack_.back().fd() < 0) {
      const int parent = reopen(stack_.size() - 1);
      if (parent < 0) {
        // The walk cannot go on in this folder at all: drop what is left of it.
        const std::size_t len = stack_.back().path_len;
        close_frame(stack_.back());
        stack_.pop_back();
        return yield_error(len, -parent, WalkFailure::Folder);
      }
    }
    make_room(1);
    fd = openat(stack_.back().fd(), path_.c_str() + name_pos_, kOpenDir);
  }
  if (fd < 0) return yield_error(path_.size(), errno, WalkFailure::Folder);
  stack_.push_back(Frame{.path_len = path_.size(), .stream = DirStream(fd), .reopened_fd = {}, .ahead = {},
                         .ahead_pos = 0});
  ++open_count_;
  return nullptr;
}

DirWalker::Step DirWalker::read_entry(Frame& frame, std::string_view& name, EntryKind& kind,
                                      int& error) {
  if (!frame.stream) {
    if (frame.ahead_pos == frame.ahead.size()) return Step::End;
    const Buffered& entry = frame.ahead[frame.ahead_pos++];
    name = entry.name;
    kind = entry.kind;
    error = entry.error;
    return Step::Entry;
  }
  const auto entry = frame.stream->next();
  if (!entry) {
    error = entry.error();
    return Step::Entry;
  }
  if (!*entry) return Step::End;
  name = (*entry)->name;
  const auto resolved = kind_of_entry(frame.fd(), **entry);
  if (resolved) {
    kind = *resolved;
  } else {
    error = resolved.error();
  }
  return Step::Entry;
}

// `name` may point into a listing's buffer or a read-ahead list: it is copied
// into the path, and items hand out views of the path only.
void DirWalker::append_name(std::string_view name) {
  if (!path_.ends_with('/')) path_.push_back('/');
  name_pos_ = path_.size();
  path_.append(name);
}

const WalkItem* DirWalker::yield_entry(std::string_view name, EntryKind kind) {
  append_name(name);
  item_ = WalkItem{.path = path_,
                   .name = std::string_view(path_).substr(name_pos_),
                   .kind = kind,
                   .depth = stack_.size(),
                   .error = 0,
                   .failure = WalkFailure::None};
  descend_pending_ = kind == EntryKind::Directory;
  return &item_;
}

const WalkItem* DirWalker::yield_error(std::size_t path_len, int error, WalkFailure failure) {
  item_ = WalkItem{.path = std::string_view(path_).substr(0, path_len),
                   .name = {},
                   .kind = EntryKind::Other,
                   .depth = stack_.size(),
                   .error = error,
                   .failure = failure};
  return &item_;
}

std::expected<int, int> DirWalker::parent_fd() {
  if (stack_.empty() || item_.depth == 0) return std::unexpected(EINVAL);
  if (stack_.back().fd() >= 0) return stack_.back().fd();
  const int fd = reopen(stack_.size() - 1);
  if (fd < 0) return std::unexpected(-fd);
  return fd;
}

// Closes the oldest open folders until `handles` more fit within the limit.
// The open folders are always the topmost frames of the stack (handles are
// only ever opened for the top and closed from the bottom), so the oldest is
// found at a fixed distance from the top.
void DirWalker::make_room(std::size_t handles) {
  while (open_count_ > 0 && open_count_ + handles > max_open_) {
    auto it = stack_.end() - static_cast<std::ptrdiff_t>(open_count_);
    while (it->fd() < 0) ++it;
    read_ahead_and_close(*it);
  }
}

void DirWalker::read_ahead_and_close(Frame& frame) {
  if (frame.stream) {
    for (;;) {
      const auto entry = frame.stream->next();
      if (!entry) {
        // Keep the failure in its place: it is reported once the entries
        // read before it have been walked.
        frame.ahead.push_back(Buffered{.name = {}, .kind = EntryKind::Other, .error = entry.error()});
        break;
      }
      if (!*entry) break;
      const auto kind = kind_of_entry(frame.stream->fd(), **entry);
      frame.ahead.push_back(Buffered{.name = std::string((*entry)->name),
                                     .kind = kind.value_or(EntryKind::Other),
                                     .error = kind ? 0 : kind.error()});
    }
    frame.ahead_pos = 0;
  }
  close_frame(frame);
}

// Opens the folder of frame `index` again, one component at a time from the
// root and without following links, so that neither a path longer than the
// system's limit nor a folder swapped for a link meanwhile can mislead it.
// Returns the handle, or -errno.
int DirWalker::reopen(std::size_t index) {
  make_room(2);  // the handle being opened and the one it is opened from
  UniqueFd fd(open(path_.substr(0, root_len_).c_str(), kOpenDir));
  for (std::size_t k = 1; k <= index && fd; ++k) {
    const std::string name(component(k));
    fd = UniqueFd(openat(fd.get(), name.c_str(), kOpenDir));
  }
  if (!fd) return -errno;
  stack_[index].reopened_fd = std::move(fd);
  ++open_count_;
  ++reopens_;
  return stack_[index].reopened_fd.get();
}

void DirWalker::close_frame(Frame& frame) {
  if (frame.fd() >= 0) --open_count_;
  frame.stream.reset();
  frame.reopened_fd.reset();
}

// The own name of the folder of frame `index` (> 0), as it stands in path_.
std::string_view DirWalker::component(std::size_t index) const {
  const std::size_t parent_len = stack_[index - 1].path_len;
  const std::size_t start = parent_len + (path_[parent_len - 1] == '/' ? 0 : 1);
  return std::string_view(path_).substr(start, stack_[index].path_len - start);
}

}  // namespace tessary
