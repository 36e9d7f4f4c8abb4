/*
 * Passes notices to the attached callback under one mutex, so when detach() returns no delivery is
 * still running.
 */
#include "shell/page_notices.h"

#include <utility>

namespace tessary::shell {

void PageNotices::post(std::string notice) {
  std::scoped_lock lock(mutex_);
  if (deliver_) deliver_(std::move(notice));
}

void PageNotices::attach(Deliver deliver) {
  std::scoped_lock lock(mutex_);
  deliver_ = std::move(deliver);
}

void PageNotices::detach() {
  std::scoped_lock lock(mutex_);
  deliver_ = nullptr;
}

}  // namespace tessary::shell
