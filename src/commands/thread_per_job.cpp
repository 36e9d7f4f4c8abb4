/*
 * Keeps one list node per started thread: the thread sets its node's flag once its job returns,
 * and the next start joins and erases the flagged nodes.
 */
#include "commands/thread_per_job.h"

#include <utility>

namespace tessary {

ThreadPerJob::~ThreadPerJob() {
  std::list<Worker> workers;
  {
    std::scoped_lock lock(mutex_);
    workers.swap(workers_);
  }
  // Joined without the mutex, so a job still running is not blocked by the thread that waits for
  // it.
  for (auto& worker : workers) worker.thread.join();
}

void ThreadPerJob::start(std::function<void()> job) {
  std::scoped_lock lock(mutex_);
  join_finished();
  Worker& worker = workers_.emplace_back();
  try {
    worker.thread = std::thread([job = std::move(job), done = &worker.done] {
      job();
      done->store(true, std::memory_order_release);
    });
  } catch (...) {
    // A node without a thread would never be marked done, and joining it in the destructor would
    // throw.
    workers_.pop_back();
    throw;
  }
}

std::size_t ThreadPerJob::live() const {
  std::scoped_lock lock(mutex_);
  return workers_.size();
}

void ThreadPerJob::join_finished() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->done.load(std::memory_order_acquire)) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tessary
