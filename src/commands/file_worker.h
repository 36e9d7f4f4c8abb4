#pragma once
// The one thread that runs the commands touching env files (reads, writes,
// what the watch follows), in the order they arrive. One thread, so no two
// of them overlap: a save's check of the file's hash and its rename happen
// with no other save between them, and a read never sees half a save of
// ours. Never the window's thread, so a large read or a slow disk leaves the
// window drawing.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tessary {

class FileWorker {
 public:
  // Starts the thread. Throws std::system_error when it cannot.
  FileWorker();
  // Runs the jobs still queued (a save that was asked for is made), then
  // joins the thread.
  ~FileWorker();
  FileWorker(const FileWorker&) = delete;
  FileWorker& operator=(const FileWorker&) = delete;

  // Queues `job` after every job queued before it. `job` must not throw.
  void post(std::function<void()> job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the rest exists
};

}  // namespace tessary
