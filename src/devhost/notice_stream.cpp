/*
 * Holds a bounded queue of notices and a running count, so that a listener is no more than a
 * number: how many notices it has passed. Posting and closing change the state under the mutex,
 * then wake the listeners waiting in next().
 */
#include "devhost/notice_stream.h"

#include <utility>

namespace tessary::devhost {

void NoticeStream::post(std::string notice) {
  {
    std::scoped_lock lock(mutex_);
    kept_.push_back(std::move(notice));
    if (kept_.size() > kKept) kept_.pop_front();
    ++count_;
  }
  posted_.notify_all();
}

std::uint64_t NoticeStream::start() const {
  std::scoped_lock lock(mutex_);
  return count_;
}

std::optional<std::string> NoticeStream::next(std::uint64_t& cursor, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  posted_.wait_for(lock, wait, [&] { return closed_ || count_ > cursor; });
  if (closed_ || count_ <= cursor) return std::nullopt;
  const std::uint64_t oldest = count_ - kept_.size();
  // With 100 posted and 64 kept, oldest is 36, so a cursor of 10 jumps to 36 and takes kept_[0].
  if (cursor < oldest) cursor = oldest;
  std::string notice = kept_[static_cast<std::size_t>(cursor - oldest)];
  ++cursor;
  return notice;
}

void NoticeStream::close() {
  {
    std::scoped_lock lock(mutex_);
    closed_ = true;
  }
  posted_.notify_all();
}

bool NoticeStream::closed() const {
  std::scoped_lock lock(mutex_);
  return closed_;
}

}  // namespace tessary::devhost
