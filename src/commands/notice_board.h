#pragma once
// The way from any thread to the host for notices (JSON text): the watch
// thread posts, the host delivers while it has somewhere to deliver to (the
// app's page, the devhost's event stream), and what is posted while nothing
// is attached is dropped.

#include <functional>
#include <mutex>
#include <string>

namespace tessary {

class NoticeBoard {
 public:
  // Hands one notice on; must not block (it runs under the board's lock).
  using Deliver = std::function<void(std::string notice)>;

  // Any thread.
  void post(std::string notice);
  // The host, when it can take notices, and before what `deliver` uses goes.
  void attach(Deliver deliver);
  void detach();

 private:
  std::mutex mutex_;
  Deliver deliver_;
};

}  // namespace tessary
