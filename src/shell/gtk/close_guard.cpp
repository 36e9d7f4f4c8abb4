#include "shell/gtk/close_guard.h"

#include <string>

namespace tessary::shell::gtk {
namespace {

enum Response { kDiscard = 1, kCancel = 2 };

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer view) {
  // The view emits "close" when the page lets it go; the window stays until then.
  webkit_web_view_try_close(WEBKIT_WEB_VIEW(view));
  return TRUE;
}

// A button label with a mnemonic on its first character; underscores of the
// text itself are shown as they are.
std::string mnemonic_label(const std::string& text) {
  std::string label = "_";
  for (const char c : text) {
    if (c == '_') label += '_';
    label += c;
  }
  return label;
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer question) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    return FALSE;  // alerts and the like: WebKit's own handling
  }
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  const bool discard = ask_discard_changes(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                           *static_cast<const CloseQuestion*>(question));
  webkit_script_dialog_confirm_set_confirmed(dialog, discard ? TRUE : FALSE);
  return TRUE;
}

}  // namespace

bool ask_discard_changes(GtkWindow* parent, const CloseQuestion& question) {
  // The texts go in as text ("%s"), never as a format or markup.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_WARNING,
      GTK_BUTTONS_NONE, "%s", question.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", question.detail.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), question.title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), mnemonic_label(question.discard).c_str(), kDiscard);
  gtk_dialog_add_button(GTK_DIALOG(dialog), mnemonic_label(question.cancel).c_str(), kCancel);
  // Enter and Escape both keep the edits: only a deliberate choice loses them.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kCancel);
  gtk_style_context_add_class(
      gtk_widget_get_style_context(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), kDiscard)),
      "destructive-action");
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == kDiscard;
}

void guard_window_close(GtkWindow* window, WebKitWebView* view, const CloseQuestion* question) {
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), view);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), const_cast<CloseQuestion*>(question));
}

}  // namespace tessary::shell::gtk
