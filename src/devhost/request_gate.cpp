/*
 * Screens incoming HTTP connections and copies the admitted ones, byte for byte, to and from a
 * server on a UNIX socket. One door thread polls the connections whose head is unfinished and
 * moves a finished one, with the bytes already read, into a queue guarded by mutex_. A fixed set
 * of relay threads takes connections from that queue, and each carries one at a time until it
 * ends. The queue and the busy count share one lock and one condition variable, which shutdown
 * also waits on, so the door has to stop before the relays do.
 */
#include "devhost/request_gate.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tessary::devhost {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kHeadEnd = "\r\n\r\n";
// A relay whose client takes nothing in while an answer waits for it gives
// up after this long.
constexpr std::chrono::seconds kStalledRelay{10};
constexpr std::size_t kChunk = 16u << 10;

void make_non_blocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Rounds up, so a deadline 0.3 ms away waits 1 ms instead of 0, which would make poll spin; the
// cap keeps the count within an int.
int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

const char* reason(int status) {
  switch (status) {
    case 408:
      return "Request Timeout";
    case 431:
      return "Request Header Fields Too Large";
    default:
      return "Service Unavailable";
  }
}

UniqueFd connect_inner(const std::string& path) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return fd;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return UniqueFd();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return UniqueFd();
  return fd;
}

}  // namespace

HeadState check_head(std::string_view received) {
  const std::size_t end = received.find(kHeadEnd);
  // A finished head keeps its last header's line end but not the blank line's, so a request line
  // with 100 headers counts 101 line feeds and passes, while 102 are too many.
  const std::string_view head = end == std::string_view::npos ? received : received.substr(0, end + 2);
  // Every line ended so far but the request line is a header line.
  const auto lines = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n'));
  if (lines > kMaxHeaderLines + 1) return HeadState::TooManyLines;
  if (end == std::string_view::npos) {
    // At exactly the limit with no end found, the end could only come past it, whereas a complete
    // head of exactly 65536 bytes passes below.
    return received.size() >= kMaxHeadBytes ? HeadState::TooLarge : HeadState::Incomplete;
  }
  return end + kHeadEnd.size() > kMaxHeadBytes ? HeadState::TooLarge : HeadState::Complete;
}

RequestGate::RequestGate(UniqueFd listener, std::string inner_path)
    : listener_(std::move(listener)), inner_path_(std::move(inner_path)) {
  // The door accepts until accept4 has nothing left to give; on a blocking listener that last call
  // would hold up every pending head.
  make_non_blocking(listener_.get());
}

RequestGate::~RequestGate() {
  stop_accepting();
  join();
}

void RequestGate::start() {
  door_ = std::thread([this] { door(); });
  for (std::size_t i = 0; i < kRelays; ++i) relays_.emplace_back([this] { relay_worker(); });
}

void RequestGate::stop_accepting() {
  stop_door_.raise();
  if (door_.joinable()) door_.join();
}

void RequestGate::join() {
  {
    // Answers being passed on get a moment to reach their clients.
    std::unique_lock lock(mutex_);
    // relay_worker lowers busy_ and then notifies; a relay still busy after 2 s is cut off by
    // stop_relays_ below, and heads still queued are dropped.
    ready_.wait_for(lock, std::chrono::seconds(2), [this] { return busy_ == 0; });
    stopping_ = true;
    waiting_.clear();
  }
  stop_relays_.raise();
  ready_.notify_all();
  for (auto& relay : relays_) {
    if (relay.joinable()) relay.join();
  }
}

// Tries once and ignores the outcome, as it must not block the door thread, which holds mutex_
// when it sends a 503; MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE.
void RequestGate::refuse(int fd, int status) {
  const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(fd, SHUT_WR);
}

void RequestGate::door() {
  std::vector<Pending> pending;
  std::vector<pollfd> watched;
  char buffer[kChunk];
  for (;;) {
    watched.clear();
    // Slot 0 is the stop signal, slot 1 the listener, and slot i + 2 belongs to pending[i], so
    // pending must not change until the loop below has read the results.
    watched.push_back({stop_door_.fd(), POLLIN, 0});
    // A full house leaves new connections in the kernel's queue.
    watched.push_back({pending.size() < kMaxPendingHeads ? listener_.get() : -1, POLLIN, 0});
    Clock::time_point soonest = Clock::now() + std::chrono::seconds(60);
    for (const auto& each : pending) {
      watched.push_back({each.fd.get(), POLLIN, 0});
      soonest = std::min(soonest, each.deadline);
    }
    const int ready = ::poll(watched.data(), watched.size(), milliseconds_until(soonest));
    if (ready < 0 && errno != EINTR) return;
    if (watched[0].revents != 0) return;  // stopping: pending connections close unanswered

    const Clock::time_point now = Clock::now();
    std::vector<Pending> still;
    still.reserve(pending.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
      Pending& each = pending[i];
      HeadState state = HeadState::Incomplete;
      bool gone = false;
      if (watched[i + 2].revents != 0) {
        const ssize_t n = ::recv(each.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
          each.received.append(buffer, static_cast<std::size_t>(n));
          state = check_head(each.received);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          gone = true;
        }
      }
      if (gone) continue;
      if (state == HeadState::TooLarge || state == HeadState::TooManyLines) {
        refuse(each.fd.get(), 431);
      } else if (state == HeadState::Complete) {
        std::scoped_lock lock(mutex_);
        // Heads queued but not yet picked up count too: the limit is 32 + 64 = 96, so with 95
        // connections in hand one more is admitted, and with 96 it is refused.
        if (busy_ + waiting_.size() >= kRelays + kMaxWaitingRelays) {
          refuse(each.fd.get(), 503);
        } else {
          waiting_.push_back(std::move(each));
          ready_.notify_one();
        }
      } else if (now >= each.deadline) {
        refuse(each.fd.get(), 408);
      } else {
        still.push_back(std::move(each));
      }
    }
    pending = std::move(still);

    if (watched[1].revents != 0) {
      while (pending.size() < kMaxPendingHeads) {
        UniqueFd accepted(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!accepted) break;
        // The deadline is set once, here; bytes that arrive later do not extend it, so a client
        // sending one byte at a time still runs out.
        pending.push_back({std::move(accepted), {}, Clock::now() + kHeadTime});
      }
    }
  }
}

void RequestGate::relay_worker() {
  for (;;) {
    Pending next;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      next = std::move(waiting_.front());
      waiting_.pop_front();
      ++busy_;
    }
    relay(std::move(next.fd), std::move(next.received));
    {
      std::scoped_lock lock(mutex_);
      --busy_;
    }
    // All, not one: join() waits on the same condition variable as the idle relays, and a single
    // wake could go to one of those.
    ready_.notify_all();
  }
}

void RequestGate::relay(UniqueFd client, std::string head) {
  UniqueFd inner = connect_inner(inner_path_);
  if (!inner) {
    refuse(client.get(), 503);
    return;
  }
  // Done only after connecting: a non-blocking connect to a UNIX socket with a full backlog fails
  // at once instead of waiting.
  make_non_blocking(inner.get());
  // May already hold the start of the body, since the door reads in chunks and passes on all it
  // got.
  std::string to_inner = std::move(head);
  std::string to_client;
  bool client_open = true;  // the client may still send
  bool inner_open = true;   // the server may still answer
  Clock::time_point last_progress = Clock::now();
  char buffer[kChunk];
  while (inner_open || !to_client.empty()) {
    // Each side is read only once what it sent before has been passed on,
    // so a side that stops reading holds the other back (no unbounded copy).
    const short client_events =
        static_cast<short>((client_open && to_inner.empty() ? POLLIN : 0) | (!to_client.empty() ? POLLOUT : 0));
    const short inner_events =
        static_cast<short>((inner_open && to_client.empty() ? POLLIN : 0) | (!to_inner.empty() ? POLLOUT : 0));
    // A side with nothing to do is left out: its hang-up would otherwise
    // wake the wait over and over.
    pollfd watched[3] = {{client_events != 0 ? client.get() : -1, client_events, 0},
                         {inner_events != 0 ? inner.get() : -1, inner_events, 0},
                         {stop_relays_.fd(), POLLIN, 0}};
    const bool waiting_on_client = !to_client.empty();
    // Only a waiting answer has a time limit: 4 s after the last progress the wait is 6000 ms,
    // while a server still working on its answer is given as long as it takes.
    const int wait_ms = waiting_on_client ? milliseconds_until(last_progress + kStalledRelay) : -1;
    const int ready = ::poll(watched, 3, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || watched[2].revents != 0) return;
    if (ready == 0) return;  // a client that takes nothing in
    // A client that hung up entirely can be given nothing more.
    if ((watched[0].revents & (POLLHUP | POLLERR)) != 0 && (watched[0].revents & POLLIN) == 0) return;
    bool moved = false;

    if ((watched[0].revents & POLLOUT) != 0 && !to_client.empty()) {
      const ssize_t n = ::send(client.get(), to_client.data(), to_client.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EINTR) return;  // the client went away
      if (n > 0) {
        to_client.erase(0, static_cast<std::size_t>(n));
        moved = true;
      }
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && client_open && to_inner.empty()) {
      const ssize_t n = ::recv(client.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        to_inner.assign(buffer, static_cast<std::size_t>(n));
        moved = true;
      } else if (n == 0) {
        // to_inner is empty here, so the half-close reaches the server after everything the client
        // sent.
        client_open = false;
        ::shutdown(inner.get(), SHUT_WR);
      } else if (errno != EAGAIN && errno != EINTR) {
        return;
      }
    }
    if ((watched[1].revents & POLLOUT) != 0 && !to_inner.empty()) {
      const ssize_t n = ::send(inner.get(), to_inner.data(), to_inner.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // The server closed after its answer; the rest of the request is
        // not wanted.
        to_inner.clear();
        client_open = false;
      } else if (n > 0) {
        to_inner.erase(0, static_cast<std::size_t>(n));
        moved = true;
      }
    }
    if ((watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && inner_open && to_client.empty()) {
      const ssize_t n = ::recv(inner.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        to_client.assign(buffer, static_cast<std::size_t>(n));
        moved = true;
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // to_client is empty here, so the loop ends and the client is told that the answer is
        // over.
        inner_open = false;
        to_inner.clear();
      }
    }
    if (moved) last_progress = Clock::now();
  }
  ::shutdown(client.get(), SHUT_WR);
}

}  // namespace tessary::devhost
