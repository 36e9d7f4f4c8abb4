#pragma once
// The desktop clipboard of the app's window (GTK's CLIPBOARD selection) and
// the main loop's clock, for copy_value. Every call on the GTK main thread.

#include <cstdint>
#include <string>

#include "commands/value_clipboard.h"

typedef struct _GObject GObject;

namespace tessary::shell::gtk {

class GtkClipboardPort : public ClipboardPort {
 public:
  GtkClipboardPort() = default;
  GtkClipboardPort(const GtkClipboardPort&) = delete;
  GtkClipboardPort& operator=(const GtkClipboardPort&) = delete;
  ~GtkClipboardPort() override;

  // Offers `text` as the clipboard's owner (a fresh owner object per copy,
  // so that a later copy, ours or another program's, is told apart).
  // Errors: ClipboardUnavailable when there is no display.
  std::expected<std::uint64_t, AppError> put(const std::string& text) override;
  bool still_holds(std::uint64_t placement) override;
  void clear() override;
  void after(std::chrono::milliseconds delay, std::function<void()> task) override;

  // GTK's callback when the clipboard stops being `owner`'s.
  void lost(GObject* owner);

 private:
  GObject* owner_ = nullptr;  // the owner of our current placement, while it owns the clipboard
  std::uint64_t placement_ = 0;
};

}  // namespace tessary::shell::gtk
