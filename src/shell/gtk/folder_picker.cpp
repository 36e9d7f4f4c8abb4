/*
 * Shows one native folder dialog at a time and reports the choice through a callback. pick()
 * stores the callback and returns without waiting for the user; on_response() later releases the
 * dialog, clears both members and only then calls back. A non-null dialog_ means a question is
 * still open.
 */
#include "shell/gtk/folder_picker.h"

#include "wire/path_text.h"

namespace tessary::shell::gtk {

FolderPicker::~FolderPicker() {
  if (dialog_ == nullptr) return;
  // Disconnected first, so that no response can reach a picker that is going away.
  g_signal_handlers_disconnect_by_data(dialog_, this);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog_));
  g_object_unref(dialog_);
}

void FolderPicker::pick(const std::string& start, Done done) {
  // A second call while the dialog is up gets nothing at once and leaves the first question alone.
  if (dialog_ != nullptr) {
    done(std::nullopt);
    return;
  }
  dialog_ = gtk_file_chooser_native_new(kFolderPickerTitle, parent_, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                        "_Select", "_Cancel");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog_), FALSE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog_), TRUE);
  // Start where the user is (the scanned folder), else among folders rather
  // than in the recent files.
  const bool folder = !start.empty() && g_file_test(start.c_str(), G_FILE_TEST_IS_DIR);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog_), folder ? start.c_str() : g_get_home_dir());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog_), TRUE);
  done_ = std::move(done);
  g_signal_connect(dialog_, "response", G_CALLBACK(on_response), this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog_));
}

void FolderPicker::on_response(GtkNativeDialog* dialog, gint response, gpointer self) {
  auto& picker = *static_cast<FolderPicker*>(self);
  std::optional<std::string> folder;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      folder = lossy_utf8(path);
      g_free(path);
    }
  }
  // Release the dialog before answering: the answer may open the next one.
  g_signal_handlers_disconnect_by_data(dialog, self);
  g_object_unref(picker.dialog_);
  picker.dialog_ = nullptr;
  // Moved out first, so a pick() made from inside the callback can store its own done_ without
  // losing it here.
  Done done = std::move(picker.done_);
  picker.done_ = nullptr;
  done(std::move(folder));
}

}  // namespace tessary::shell::gtk
