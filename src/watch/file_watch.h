#pragma once
// Tells when another program changes one of the files the page shows:
// written in place, replaced by a rename, deleted or created again. Built on
// inotify on each file's folder, so a replacement by rename (what editors and
// our own saves do) is seen as well as a write in place; a folder that is
// removed, renamed away or replaced is followed through the nearest folder
// above it that exists, and watched again once it is back.
//
// A change is a change of the content (or of whether there is a file, or of
// what kind): each event that may concern a file compares a hash of what it
// holds now with what it held, so a rewrite that keeps size and modification
// time (coarse file-system clocks) is still seen, and a change of mode or
// owner alone is not.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessary {

class FileWatch {
 public:
  // `notify` runs on the watch's own thread with a watched file's path as it
  // was given to watch(); it must not call back into the FileWatch. The paths
  // are the page's texts, as it sends them to read and save.
  using Notify = std::function<void(const std::string& path)>;

  // Starts the watch thread; watching nothing until watch().
  explicit FileWatch(Notify notify);
  // Stops and joins the thread; no notify runs after it returns.
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches exactly the files at `paths` from now on (each through its
  // folder, links in the folder's path resolved now). A file watched before
  // and named again keeps the state it was known in, so a change between two
  // calls is not lost; a newly named file's state now is the known one, so
  // only a later change notifies. Returns false when the system gives no
  // watch at all (then nothing is watched).
  bool watch(const std::vector<std::string>& paths);

  // Watches nothing.
  void clear();

  // Brackets a change the app makes itself to the file at `path` (the same
  // text as given to watch(); other paths are ignored): between begin and
  // end its events are dropped; end takes the file's state after the change
  // as the known one, so the events the change raised notify nothing.
  void begin_own_change(const std::string& path);
  void end_own_change(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessary
