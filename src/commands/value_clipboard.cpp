/*
 * Places a value through the attached port, then leaves that port a delayed task which clears the
 * clipboard only if this placement is still there.
 */
#include "commands/value_clipboard.h"

namespace tessary {

void ValueClipboard::attach(ClipboardPort* port) {
  std::scoped_lock lock(mutex_);
  port_ = port;
}

std::expected<void, AppError> ValueClipboard::copy(const std::string& value, std::chrono::milliseconds delay) {
  std::scoped_lock lock(mutex_);
  if (port_ == nullptr) {
    return std::unexpected(AppError::io("this host has no desktop clipboard", AppError::Reason::ClipboardUnavailable));
  }
  auto placement = port_->put(value);
  if (!placement) return std::unexpected(placement.error());
  // The task captures this pointer, not the object, so a later attach() does not redirect a
  // pending clear.
  ClipboardPort* port = port_;
  port->after(delay, [port, id = *placement] {
    if (port->still_holds(id)) port->clear();
  });
  return {};
}

}  // namespace tessary
