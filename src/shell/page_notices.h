#pragma once
// The way from any thread to the page for notices (JSON text): a watch
// thread posts, the window shell delivers while it has a page to deliver to,
// and what is posted while none is attached is dropped.

#include <functional>
#include <mutex>
#include <string>

namespace tessary::shell {

class PageNotices {
 public:
  // Hands one notice on; must not block (it runs under the board's lock).
  using Deliver = std::function<void(std::string notice)>;

  // Any thread.
  void post(std::string notice);
  // The shell, when its page can take notices, and before it goes.
  void attach(Deliver deliver);
  void detach();

 private:
  std::mutex mutex_;
  Deliver deliver_;
};

}  // namespace tessary::shell
