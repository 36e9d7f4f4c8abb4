#include "watch/file_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "posix/path_split.h"
#include "posix/real_path.h"
#include "posix/unique_fd.h"

namespace tessary {
namespace {

// What the file is now, as far as a change of its content shows in it.
// Compared whole: a rename brings a new inode, a write in place a new size or
// modification time, a deletion an absent file. A change of mode or owner
// alone is not a change of the text, so the status change time stays out.
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const Identity& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

Identity identity_of(const std::string& path) {
  struct stat st {};
  // lstat: a link put in the file's place is a change of its own.
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The ends of changes, not their steps: a write is seen when the writer
// closes the file, not at every write call, so one save is one event.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A save by another program may take several steps (an editor renames the
// old file away, then writes the new one): events that follow each other
// this closely are taken as one change.
constexpr int kSettleMillis = 50;
constexpr int kMaxSettleRounds = 10;

}  // namespace

struct FileWatch::Impl {
  explicit Impl(Notify n) : notify(std::move(n)) {}

  Notify notify;
  UniqueFd inotify{::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)};
  UniqueFd wake{::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};
  std::atomic<bool> stop{false};

  std::mutex mutex;  // guards what follows
  int folder_watch = -1;
  std::string canonical;
  std::string reported;
  std::string name;  // canonical's last component, as inotify names it
  Identity known;
  int own_changes = 0;    // begin_own_change calls not yet ended
  bool relevant = false;  // events read may concern the file: compare its identity

  std::thread thread;  // last: started once the rest exists

  void unwatch_locked() {
    if (folder_watch >= 0) ::inotify_rm_watch(inotify.get(), folder_watch);
    folder_watch = -1;
    canonical.clear();
    reported.clear();
    name.clear();
    own_changes = 0;
    relevant = false;
  }

  // True when the batch of events in `buffer` may concern the watched file.
  bool concerns_file_locked(const char* buffer, std::size_t length) const {
    for (std::size_t at = 0; at < length;) {
      inotify_event event{};
      std::memcpy(&event, buffer + at, sizeof event);
      const char* event_name = buffer + at + sizeof event;
      at += sizeof event + event.len;
      if (event.mask & IN_Q_OVERFLOW) return true;  // events were lost: look
      if (event.wd != folder_watch) continue;
      if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) return true;
      if (event.len > 0 && name == event_name) return true;
    }
    return false;
  }

  // Reads the events waiting; notes whether one may concern the file (and
  // was not raised by a change of our own). False when none were waiting.
  template <std::size_t N>
  bool read_events(std::array<char, N>& buffer) {
    const ssize_t length = ::read(inotify.get(), buffer.data(), buffer.size());
    if (length <= 0) return false;
    std::scoped_lock lock(mutex);
    if (folder_watch >= 0 && own_changes == 0 &&
        concerns_file_locked(buffer.data(), static_cast<std::size_t>(length))) {
      relevant = true;
    }
    return true;
  }

  // Takes in the events that follow closely, until a short quiet.
  template <std::size_t N>
  void settle(std::array<char, N>& buffer) {
    pollfd fd{inotify.get(), POLLIN, 0};
    for (int round = 0; round < kMaxSettleRounds && !stop.load(std::memory_order_acquire); ++round) {
      if (::poll(&fd, 1, kSettleMillis) <= 0 || !read_events(buffer)) return;
    }
  }

  void run() {
    std::array<pollfd, 2> fds{{{inotify.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}}};
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    while (!stop.load(std::memory_order_acquire)) {
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
      if (stop.load(std::memory_order_acquire)) return;
      if (!(fds[0].revents & POLLIN)) continue;
      if (!read_events(buffer)) continue;
      settle(buffer);

      std::string changed;
      {
        std::scoped_lock lock(mutex);
        if (!relevant || own_changes > 0) continue;
        relevant = false;
        const Identity now = identity_of(canonical);
        if (now == known) continue;
        known = now;
        changed = reported;
      }
      notify(changed);
    }
  }
};

FileWatch::FileWatch(Notify notify) : impl_(std::make_unique<Impl>(std::move(notify))) {
  if (impl_->inotify && impl_->wake) impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

FileWatch::~FileWatch() {
  impl_->stop.store(true, std::memory_order_release);
  const std::uint64_t one = 1;
  // An eventfd write of 1 fails only on counter overflow, which cannot
  // happen with one write.
  if (impl_->wake && ::write(impl_->wake.get(), &one, sizeof one) < 0) std::abort();
  if (impl_->thread.joinable()) impl_->thread.join();
}

bool FileWatch::watch(const std::string& path) {
  // Resolved outside the lock: it touches the file system.
  auto resolved = real_path(path);
  std::scoped_lock lock(impl_->mutex);
  impl_->unwatch_locked();
  if (!resolved || !impl_->inotify || !impl_->thread.joinable()) return false;
  const std::string& canonical = *resolved;
  const PathParts parts = split_path(canonical);
  const int added = ::inotify_add_watch(impl_->inotify.get(), std::string(parts.folder).c_str(), kFolderEvents);
  if (added < 0) return false;
  impl_->folder_watch = added;
  impl_->canonical = canonical;
  impl_->reported = path;
  impl_->name = std::string(parts.name);
  impl_->known = identity_of(canonical);
  return true;
}

void FileWatch::clear() {
  std::scoped_lock lock(impl_->mutex);
  impl_->unwatch_locked();
}

void FileWatch::begin_own_change(const std::string& path) {
  std::scoped_lock lock(impl_->mutex);
  if (impl_->folder_watch < 0 || path != impl_->reported) return;
  ++impl_->own_changes;
  impl_->relevant = false;  // what was read before is judged against the state after
}

void FileWatch::end_own_change(const std::string& path) {
  std::scoped_lock lock(impl_->mutex);
  if (impl_->folder_watch < 0 || path != impl_->reported || impl_->own_changes == 0) return;
  --impl_->own_changes;
  impl_->known = identity_of(impl_->canonical);
  impl_->relevant = false;
}

}  // namespace tessary
