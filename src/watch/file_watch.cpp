#include "watch/file_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "envfile/content_hash.h"
#include "posix/path_split.h"
#include "posix/real_path.h"
#include "posix/unique_fd.h"

namespace tessary {
namespace {

// What stands at a watched path, as far as a change of the file shows in it:
// nothing, a link (its target), something that is not a file, or a file and
// a hash of its content.
using FileState = std::string;

// Larger files than any the app reads are told apart by what stat shows.
constexpr off_t kHashLimit = off_t{64} << 20;

FileState state_of(const std::string& path) {
  struct stat st {};
  // lstat: a link put in the file's place is a change of its own.
  if (::lstat(path.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode)) {
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    return "link:" + std::string(target.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  if (!S_ISREG(st.st_mode)) return "other:" + std::to_string(st.st_mode & S_IFMT);
  const std::string stamp = "file:" + std::to_string(st.st_ino) + ':' + std::to_string(st.st_size) + ':' +
                            std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + ':' +
                            std::to_string(st.st_ctim.tv_sec) + '.' + std::to_string(st.st_ctim.tv_nsec);
  if (st.st_size > kHashLimit) return stamp;
  // Non-blocking and no link: a FIFO swapped in after the lstat never holds
  // the watch's thread.
  UniqueFd fd{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (!fd) return stamp;
  std::string bytes;
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return stamp;
    if (got == 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
    if (static_cast<off_t>(bytes.size()) > kHashLimit) return stamp;
  }
  return "file:" + content_hash(bytes);
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One mask for every watch: inotify keeps one watch per folder, so a folder
// that is both a watched file's folder and the stand-in for another file's
// missing folder must ask for what both need. Only the ends of changes, not
// their steps: a write is seen when the writer closes the file, so one save
// is one event.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A save by another program may take several steps (an editor renames the
// old file away, then writes the new one): events that follow each other
// this closely are taken as one change.
constexpr int kSettleMillis = 50;
constexpr int kMaxSettleRounds = 10;
constexpr int kMaxArmRounds = 8;

struct Entry {
  std::string folder;  // where the file is looked for (links resolved when watched)
  std::string name;    // its last component, as inotify names it
  FileState known;
  int own_changes = 0;    // begin_own_change calls not yet ended
  bool relevant = false;  // an event may concern it: compare its state
};

}  // namespace

struct FileWatch::Impl {
  explicit Impl(Notify n) : notify(std::move(n)) {}

  Notify notify;
  UniqueFd inotify{::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)};
  UniqueFd wake{::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};
  std::atomic<bool> stop{false};

  std::mutex mutex;                      // guards what follows
  std::map<std::string, Entry> entries;  // by the page's path
  std::map<int, std::string> folders;    // watch descriptor -> the folder it watches
  bool rearm = false;                    // a folder came or went: watch again

  std::thread thread;  // last: started once the rest exists

  // The folder to watch for `entry`: its own, or the nearest one above that
  // exists while it is gone.
  static std::string stand_in(const Entry& entry) {
    std::string folder = entry.folder;
    while (!is_folder(folder) && folder != "/" && !folder.empty()) {
      folder = std::string(split_path(folder).folder);
    }
    return folder.empty() ? "/" : folder;
  }

  // Watches the folders the entries need now and drops the rest. Adding a
  // watch to a folder watched already hands back its descriptor; a folder
  // replaced under the same path gets a new one.
  void arm_locked() {
    std::map<int, std::string> wanted;
    std::set<int> added;
    // A folder made below a stand-in between the look and the watch raises
    // no event there: look again until what stands is what is watched.
    for (int round = 0; round < kMaxArmRounds; ++round) {
      wanted.clear();
      for (const auto& [path, entry] : entries) {
        const std::string folder = stand_in(entry);
        const int wd = ::inotify_add_watch(inotify.get(), folder.c_str(), kFolderEvents);
        if (wd >= 0) wanted[wd] = folder;
        if (wd >= 0) added.insert(wd);
      }
      const bool settled = std::ranges::all_of(entries, [&](const auto& item) {
        const std::string folder = stand_in(item.second);
        return std::ranges::any_of(wanted, [&](const auto& watched) { return watched.second == folder; });
      });
      if (settled) break;
    }
    for (const auto& [wd, folder] : folders) added.insert(wd);
    for (const int wd : added) {
      if (!wanted.contains(wd)) ::inotify_rm_watch(inotify.get(), wd);
    }
    folders = std::move(wanted);
    rearm = false;
  }

  // Marks what the batch of events in `buffer` may concern.
  void note_events_locked(const char* buffer, std::size_t length) {
    for (std::size_t at = 0; at < length;) {
      inotify_event event{};
      std::memcpy(&event, buffer + at, sizeof event);
      const char* event_name = buffer + at + sizeof event;
      at += sizeof event + event.len;
      const bool lost = event.mask & IN_Q_OVERFLOW;
      const bool folder_moved = event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED) ||
                                (event.mask & IN_ISDIR && event.mask & (IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE));
      if (lost || folder_moved) rearm = true;
      const auto folder = folders.find(event.wd);
      for (auto& [path, entry] : entries) {
        if (entry.own_changes > 0) continue;
        const bool named = folder != folders.end() && event.len > 0 && folder->second == entry.folder &&
                           entry.name == event_name;
        if (lost || folder_moved || named) entry.relevant = true;
      }
    }
  }

  // Reads the events waiting. False when none were waiting.
  template <std::size_t N>
  bool read_events(std::array<char, N>& buffer) {
    const ssize_t length = ::read(inotify.get(), buffer.data(), buffer.size());
    if (length <= 0) return false;
    std::scoped_lock lock(mutex);
    note_events_locked(buffer.data(), static_cast<std::size_t>(length));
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

  // The files whose state changed since it was known, now known anew.
  std::vector<std::string> changed_files() {
    std::scoped_lock lock(mutex);
    if (rearm) arm_locked();
    std::vector<std::string> changed;
    for (auto& [path, entry] : entries) {
      if (!entry.relevant || entry.own_changes > 0) continue;
      entry.relevant = false;
      FileState now = state_of(join_path(entry.folder, entry.name));
      if (now == entry.known) continue;
      entry.known = std::move(now);
      changed.push_back(path);
    }
    return changed;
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
      for (const std::string& path : changed_files()) notify(path);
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

bool FileWatch::watch(const std::vector<std::string>& paths) {
  // Resolved and read outside the lock: it touches the file system.
  std::map<std::string, Entry> fresh;
  for (const std::string& path : paths) {
    const PathParts parts = split_path(path);
    auto folder = real_path(parts.folder);
    Entry entry;
    entry.folder = folder ? *folder : std::string(parts.folder);
    entry.name = std::string(parts.name);
    fresh.emplace(path, std::move(entry));
  }
  std::scoped_lock lock(impl_->mutex);
  if (!impl_->inotify || !impl_->thread.joinable()) {
    impl_->entries.clear();
    impl_->arm_locked();
    return false;
  }
  for (auto& [path, entry] : fresh) {
    const auto old = impl_->entries.find(path);
    if (old != impl_->entries.end() && old->second.folder == entry.folder && old->second.name == entry.name) {
      entry = std::move(old->second);
    } else {
      entry.known = state_of(join_path(entry.folder, entry.name));
    }
  }
  impl_->entries = std::move(fresh);
  impl_->arm_locked();
  return true;
}

void FileWatch::clear() {
  std::scoped_lock lock(impl_->mutex);
  impl_->entries.clear();
  impl_->arm_locked();
}

void FileWatch::begin_own_change(const std::string& path) {
  std::scoped_lock lock(impl_->mutex);
  const auto entry = impl_->entries.find(path);
  if (entry == impl_->entries.end()) return;
  ++entry->second.own_changes;
  entry->second.relevant = false;  // what was read before is judged against the state after
}

void FileWatch::end_own_change(const std::string& path) {
  std::scoped_lock lock(impl_->mutex);
  const auto entry = impl_->entries.find(path);
  if (entry == impl_->entries.end() || entry->second.own_changes == 0) return;
  --entry->second.own_changes;
  entry->second.known = state_of(join_path(entry->second.folder, entry->second.name));
  entry->second.relevant = false;
}

}  // namespace tessary
