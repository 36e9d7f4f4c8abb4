#pragma once
// The native folder picker offered to the page: one folder, modal to the
// window.

#include <functional>
#include <optional>
#include <string>

#include <gtk/gtk.h>

namespace tessary::shell::gtk {

// Title of the picker's window (end-to-end tests look for it).
inline constexpr const char* kFolderPickerTitle = "Select folder";

class FolderPicker {
 public:
  // The chosen folder as UTF-8 text, or nothing.
  using Done = std::move_only_function<void(std::optional<std::string>)>;

  explicit FolderPicker(GtkWindow* parent) : parent_(parent) {}
  ~FolderPicker();
  FolderPicker(const FolderPicker&) = delete;
  FolderPicker& operator=(const FolderPicker&) = delete;

  // Shows the picker, at `start` when that is a folder (else at home);
  // `done` runs once on the main thread with the chosen folder's path, or
  // with nothing when the picker is dismissed or another one is already open.
  void pick(const std::string& start, Done done);

 private:
  static void on_response(GtkNativeDialog* dialog, gint response, gpointer self);

  GtkWindow* parent_;
  GtkFileChooserNative* dialog_ = nullptr;
  Done done_;
};

}  // namespace tessary::shell::gtk
