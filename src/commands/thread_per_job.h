#pragma once
// Threads for the commands that run beside everything else (scans, git
// lookups): one new thread per job. Finished ones are joined as new ones
// start, so they do not pile up; the destructor joins the rest.

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace tessary {

class ThreadPerJob {
 public:
  ThreadPerJob() = default;
  ~ThreadPerJob();
  ThreadPerJob(const ThreadPerJob&) = delete;
  ThreadPerJob& operator=(const ThreadPerJob&) = delete;

  // Runs `job` on a new thread. `job` must not throw. Throws
  // std::system_error when no thread can be started (the job does not run).
  void start(std::function<void()> job);

  // Threads started and not yet joined (finished or not).
  std::size_t live() const;

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void join_finished();  // with mutex_ held

  mutable std::mutex mutex_;
  std::list<Worker> workers_;  // a list: each thread keeps a pointer to its own node
};

}  // namespace tessary
