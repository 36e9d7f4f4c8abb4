#pragma once
// The devhost's front door. It accepts the loopback connections itself and
// holds each one, with no thread of its own, only until the request head
// (request line and headers) has arrived whole and within limits; then a
// relay carries the connection to the HTTP server, which listens on a socket
// that only this process can reach. The HTTP library reads every header line
// it is sent, for as long as a client keeps sending, before any of our code
// sees the request: a head over the limits never gets there.
//
// Refusals, each answered and then closed:
//   431  a head over kMaxHeadBytes, or with more than kMaxHeaderLines header
//        lines (counted as they arrive, so neither is ever held whole)
//   408  a head not complete within kHeadTime of the connection's accept
//   503  a complete head while every relay is busy and kMaxWaitingRelays
//        connections already wait for one
// At most kMaxPendingHeads connections are read at once; further ones wait
// in the kernel's listen queue (its backlog is bounded too), unread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "posix/stop_signal.h"
#include "posix/unique_fd.h"

namespace tessary::devhost {

inline constexpr std::size_t kMaxHeadBytes = 64u << 10;
inline constexpr std::size_t kMaxHeaderLines = 100;
inline constexpr std::chrono::milliseconds kHeadTime{5000};
inline constexpr std::size_t kMaxPendingHeads = 256;
inline constexpr std::size_t kRelays = 32;
inline constexpr std::size_t kMaxWaitingRelays = 64;

enum class HeadState {
  Incomplete,    // within the limits so far, not ended yet
  Complete,      // ended by an empty line, within the limits
  TooLarge,      // more than kMaxHeadBytes before its end
  TooManyLines,  // more than kMaxHeaderLines header lines
};

// What the bytes a client has sent so far (from the start of the
// connection) say about its request head. The head ends at the first
// "\r\n\r\n"; bytes after it (the body's start) are not looked at.
HeadState check_head(std::string_view received);

class RequestGate {
 public:
  // `listener`: a listening TCP socket (taken over, made non-blocking).
  // `inner_path`: the UNIX socket the HTTP server accepts on.
  RequestGate(UniqueFd listener, std::string inner_path);
  ~RequestGate();
  RequestGate(const RequestGate&) = delete;
  RequestGate& operator=(const RequestGate&) = delete;

  // Starts the door thread and the relays.
  void start();
  // Stops accepting and drops connections still sending their head; relays
  // already carrying a request go on until the server closes its side.
  void stop_accepting();
  // Waits for the relays (after the server has stopped); idempotent.
  void join();

 private:
  struct Pending {
    UniqueFd fd;
    std::string received;
    std::chrono::steady_clock::time_point deadline;
  };
  void door();
  void relay_worker();
  void relay(UniqueFd client, std::string head);
  // Answers `status` on a connection that is then closed.
  static void refuse(int fd, int status);

  UniqueFd listener_;
  const std::string inner_path_;
  StopSignal stop_door_;
  StopSignal stop_relays_;
  std::thread door_;
  std::vector<std::thread> relays_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Pending> waiting_;  // complete heads waiting for a relay
  std::size_t busy_ = 0;         // relays carrying a connection
  bool stopping_ = false;
};

}  // namespace tessary::devhost
