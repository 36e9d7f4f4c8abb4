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
  // it was given to watch(); it must not call back into the FileWatch.
  using Notify = std::function<void(const std::string& path)>;

  // Starts the watch thread; watching nothing until watch().
  explicit FileWatch(Notify notify);
  // Stops and joins the thread; no notify runs after it returns.
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches `canonical` (an absolute path without links) from now on, in
  // place of the file watched before; `reported` is the text notify passes
  // on. The file's state now is the known one: only a later change notifies.
  // Returns false when the folder cannot be watched (the watch then watches
  // nothing).
  bool watch(const std::string& canonical, const std::string& reported);

  // Watches nothing.
  void clear();

  // Brackets a change the app makes itself: between begin and end, events of
  // `canonical` are dropped; end takes the file's state after the change as
  // the known one, so the events the change raised and that are read later
  // notify nothing either.
  void begin_own_change(const std::string& canonical);
  void end_own_change(const std::string& canonical);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessary
