#pragma once
// Closing the window asks the page first, so unsaved edits are never dropped
// without a word: the window's close button goes through the web view's
// close path, which runs the page's beforeunload handler (the page holds one
// only while it has unsaved edits), and WebKit's leave-page confirmation is
// answered with a native question, "Discard" or "Cancel".

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace tessary::shell::gtk {

// The question's texts: English until the page hands its own, in its
// language.
struct CloseQuestion {
  std::string title = "Discard unsaved changes?";
  std::string detail = "Your changes have not been saved.";
  std::string discard = "Discard";
  std::string cancel = "Cancel";
};

// Connects `window`'s delete-event to webkit_web_view_try_close(`view`) and
// answers the view's before-unload confirmations with a dialog over
// `window` in the texts of `question` as they are then (under automation
// too, so tests drive the path people use). The view's "close" signal must
// destroy the window (the page agreed, or had nothing to lose). `question`
// must outlive the window.
void guard_window_close(GtkWindow* window, WebKitWebView* view, const CloseQuestion* question);

// The native question, a modal dialog titled with `question.title`, with a
// "Discard" button (its first letter with Alt) and a "Cancel" button (the
// default, and Escape): true when the user chose "Discard".
bool ask_discard_changes(GtkWindow* parent, const CloseQuestion& question);

}  // namespace tessary::shell::gtk
