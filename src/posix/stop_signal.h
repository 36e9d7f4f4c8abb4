#pragma once
// A one-way "stop now" that threads waiting in poll() can watch: raised once,
// it stays raised for every waiter, present and future.

#include "posix/unique_fd.h"

namespace tessary {

class StopSignal {
 public:
  // Holds an eventfd. When none can be made (no descriptor left), fd() is -1,
  // which poll() skips: waiters then only stop at their own time limits.
  StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // Makes fd() readable for good. Thread: any; idempotent.
  void raise() const;
  // For poll() with POLLIN; never read from it.
  int fd() const { return fd_.get(); }

 private:
  UniqueFd fd_;
};

}  // namespace tessary
