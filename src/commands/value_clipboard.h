#pragma once
// One value on the desktop clipboard at a time, taken off again after a
// while: 30 seconds after a copy, the clipboard is cleared if it still holds
// what this copy put there (not if the user copied something else since, or
// copied another value with us, which has its own 30 seconds).
//
// The clipboard and the clock belong to the host (the app's window has both,
// the devhost neither): it attaches a ClipboardPort, whose calls all come on
// the thread that calls copy() (copy_value runs at once on the caller's
// thread, which in the app is the window's).

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <string>

#include "wire/app_error.h"

namespace tessary {

class ClipboardPort {
 public:
  virtual ~ClipboardPort() = default;
  // Puts `text` on the clipboard; answers a number naming this placement.
  // Errors: IoError ClipboardUnavailable (no display).
  virtual std::expected<std::uint64_t, AppError> put(const std::string& text) = 0;
  // True while the clipboard still holds what `placement` put there.
  virtual bool still_holds(std::uint64_t placement) = 0;
  // Empties the clipboard.
  virtual void clear() = 0;
  // Runs `task` once, `delay` from now, on the same thread.
  virtual void after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

inline constexpr std::chrono::milliseconds kClipboardClearDelay{30'000};

class ValueClipboard {
 public:
  // The host's clipboard, or none (nullptr). It must outlive its timers.
  void attach(ClipboardPort* port);

  // copy_value: `value` on the clipboard, cleared after `delay` if still
  // there. Errors: IoError ClipboardUnavailable ("this host has no desktop
  // clipboard", or the port's own).
  std::expected<void, AppError> copy(const std::string& value,
                                     std::chrono::milliseconds delay = kClipboardClearDelay);

 private:
  std::mutex mutex_;
  ClipboardPort* port_ = nullptr;
};

}  // namespace tessary
