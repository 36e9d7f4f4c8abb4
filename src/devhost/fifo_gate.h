#pragma once
// A lock that admits its waiters in the order they arrived, so commands that
// must not overlap are also served in arrival order (a plain mutex makes no
// such promise).

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tessary::devhost {

class FifoGate {
 public:
  // Holds the gate for one scope.
  class Turn {
   public:
    explicit Turn(FifoGate& gate) : gate_(gate) { gate_.enter(); }
    ~Turn() { gate_.leave(); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    FifoGate& gate_;
  };

 private:
  void enter() {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    turn_changed_.wait(lock, [&] { return serving_ == ticket; });
  }
  void leave() {
    {
      std::scoped_lock lock(mutex_);
      ++serving_;
    }
    turn_changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable turn_changed_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
};

}  // namespace tessary::devhost
