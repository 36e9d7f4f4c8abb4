/*
 * One mutex is held throughout each delivery, so detach() waits for a running one, and `deliver_`
 * must not call the board.
 */
#include "commands/notice_board.h"

#include <utility>

namespace tessary {

void NoticeBoard::post(std::string notice) {
  std::scoped_lock lock(mutex_);
  if (deliver_) deliver_(std::move(notice));
}

void NoticeBoard::attach(Deliver deliver) {
  std::scoped_lock lock(mutex_);
  deliver_ = std::move(deliver);
}

void NoticeBoard::detach() {
  std::scoped_lock lock(mutex_);
  deliver_ = nullptr;
}

}  // namespace tessary
