#pragma once
// A pre-order folder walk that never follows links and drops pruned folders
// before it opens them. Built on openat and the entry types that the folder
// listing reports, so an entry costs no stat unless the file system leaves its
// type unknown.
//
// Depth is unlimited: the walk keeps its own stack and opens every folder
// relative to its parent's handle, so neither the call stack nor the length of
// a path limits it. At most `max_open` folder handles are open at once; when
// one more is needed, the oldest open folder's remaining entries are read into
// memory and its handle is closed.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posix/unique_fd.h"
#include "scanner/dir_stream.h"

namespace tessary {

// An entry's own type: a link is a link, whatever it points to.
enum class EntryKind : std::uint8_t { Directory, RegularFile, Symlink, Other };

// What a walk error is about.
enum class WalkFailure : std::uint8_t {
  None,
  Entry,   // the own type of the entry at `path` could not be looked up
  Folder,  // the folder at `path` could not be opened, or not read to its end
};

// One item of the walk: an entry, or (error != 0) a walk error on `path`.
// The views stay valid until the next call of DirWalker::next().
struct WalkItem {
  std::string_view path;  // walked path: the root joined with the names met
  std::string_view name;  // the entry's own name (the root's last component)
  EntryKind kind = EntryKind::Other;
  std::size_t depth = 0;  // of the entry (or failed folder) at `path`; 0 for the root
  int error = 0;          // errno of a failure on `path`; then only path and failure are set
  WalkFailure failure = WalkFailure::None;
};

class DirWalker {
 public:
  // True for an entry to drop, with its subtree when it is a folder.
  using Prune = bool (*)(EntryKind kind, std::string_view name);
  static constexpr std::size_t kMaxOpenFolders = 10;

  // `root` is walked as given (the caller canonicalises it); it is the first
  // entry, at depth 0, and goes through `prune` like any other. `max_open`
  // below 2 is raised to 2 (a folder and the child being opened).
  DirWalker(std::string root, Prune prune, std::size_t max_open = kMaxOpenFolders);
  ~DirWalker();
  DirWalker(const DirWalker&) = delete;
  DirWalker& operator=(const DirWalker&) = delete;

  // The next item, or nullptr when the walk is exhausted. A folder is yielded
  // before its contents; when it cannot be opened or read, the error comes
  // as a later item, and the walk goes on with the folder's next sibling.
  const WalkItem* next();

  // Leaves out the contents of the folder yielded last: the walk goes on with
  // its next sibling, without opening it. For a walker whose pruning depends
  // on more than a name (ignore rules read on the way). No effect after any
  // other entry.
  void skip_children() noexcept { descend_pending_ = false; }

  // A handle of the folder that holds the last yielded entry, to look the
  // entry up by its name (fstatat). Opens the folder again when its handle
  // was closed to stay within the limit. Fails with an errno; the root entry
  // has no such folder (EINVAL). The handle belongs to the walker.
  std::expected<int, int> parent_fd();

  // How many times a folder was opened again after its handle was closed.
  std::size_t reopen_count() const { return reopens_; }

 private:
  struct Buffered {
    std::string name;
    EntryKind kind = EntryKind::Other;
    int error = 0;  // type lookup failed; or, with an empty name, reading the folder failed
  };
  struct Frame {
    std::size_t path_len = 0;         // this folder's path is path_[0, path_len)
    std::optional<DirStream> stream;  // while its entries are read from the kernel
    UniqueFd reopened_fd;             // a handle opened again after the stream was closed
    std::vector<Buffered> ahead;      // entries read ahead when the stream was closed
    std::size_t ahead_pos = 0;

    int fd() const { return stream ? stream->fd() : reopened_fd.get(); }
  };
  enum class Step { Entry, End };

  const WalkItem* start();
  const WalkItem* descend();
  Step read_entry(Frame& frame, std::string_view& name, EntryKind& kind, int& error);
  void append_name(std::string_view name);
  const WalkItem* yield_entry(std::string_view name, EntryKind kind);
  const WalkItem* yield_error(std::size_t path_len, int error, WalkFailure failure);
  void make_room(std::size_t handles);
  void read_ahead_and_close(Frame& frame);
  int reopen(std::size_t index);
  void close_frame(Frame& frame);
  std::string_view component(std::size_t index) const;

  std::string path_;  // path of the top folder, plus the last yielded entry's name
  Prune prune_;
  std::size_t max_open_;
  std::size_t root_len_;
  std::vector<Frame> stack_;
  std::size_t open_count_ = 0;
  std::size_t reopens_ = 0;
  bool started_ = false;
  bool descend_pending_ = false;  // the last yielded entry is a folder to open
  std::size_t name_pos_ = 0;  // where the last yielded entry's name starts in path_
  WalkItem item_;
};

}  // namespace tessary
