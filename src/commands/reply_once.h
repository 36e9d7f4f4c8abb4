#pragma once
// Guards the one-answer rule: however a call ends (result, error, exception
// after a partial answer), the host's reply runs at most once.

#include <atomic>
#include <string>
#include <utility>

#include "commands/dispatcher.h"

namespace tessary {

class ReplyOnce {
 public:
  explicit ReplyOnce(Reply reply) : reply_(std::move(reply)) {}

  // Sends `answer` unless an answer was already sent. A reply that throws
  // still counts as sent.
  void send(Answer answer) {
    if (sent_.exchange(true)) return;
    if (reply_) reply_(std::move(answer));
  }

  bool sent() const { return sent_.load(); }

 private:
  Reply reply_;
  std::atomic<bool> sent_{false};
};

}  // namespace tessary
