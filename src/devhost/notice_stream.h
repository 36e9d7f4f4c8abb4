#pragma once
// The devhost's notices (a watched file changed on disk) for its clients:
// posted from the watch thread, handed to each listener of GET /events in
// order. A listener sees the notices posted after it started listening.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace tessary::devhost {

class NoticeStream {
 public:
  // Notices kept for listeners that are slow to take them; older ones are
  // dropped (a listener that fell this far behind gets the newest).
  static constexpr std::size_t kKept = 64;

  // Any thread.
  void post(std::string notice);

  // Where a new listener starts: after every notice posted so far.
  std::uint64_t start() const;

  // The first notice after `cursor`, waiting up to `wait` for one, and moves
  // `cursor` past it; nullopt when none came or the stream is closed.
  std::optional<std::string> next(std::uint64_t& cursor, std::chrono::milliseconds wait);

  // Wakes and ends every listener; later calls of next() return at once.
  void close();
  bool closed() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::string> kept_;  // the last kKept notices, the newest last
  std::uint64_t count_ = 0;       // notices posted so far
  bool closed_ = false;
};

}  // namespace tessary::devhost
