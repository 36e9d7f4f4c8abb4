#pragma once
// Tells when another program changes the one file the page has open: written
// in place, replaced by a rename, deleted or created again. Built on inotify
// on the file's folder, so a replacement by rename (what editors and our own
// saves do) is seen as well as a write in place.

#include <functional>
#include <memory>
#include <string>

namespace tessary {

class FileWatch {
 public:
  // `notify` runs on the watch's own thread with the watched file's path as
  // it was given to watch(); it must not call back into the FileWatch. The
  // paths are the page's texts, as it sends them to read and save.
  using Notify = std::function<void(const std::string& path)>;

  // Starts the watch thread; watching nothing until watch().
  explicit FileWatch(Notify notify);
  // Stops and joins the thread; no notify runs after it returns.
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches the file at `path` from now on (its folder, with every link
  // resolved), in place of the file watched before. The file's state now is
  // the known one: only a later change notifies. Returns false when the file
  // or its folder cannot be watched (the watch then watches nothing).
  bool watch(const std::string& path);

  // Watches nothing.
  void clear();

  // Brackets a change the app makes itself to the file at `path` (the same
  // text as given to watch(); other paths are not watched): between begin
  // and end its events are dropped; end takes the file's state after the
  // change as the known one, so the events the change raised and that are
  // read later notify nothing either.
  void begin_own_change(const std::string& path);
  void end_own_change(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessary
