#pragma once
// Closing the window asks the page first, so unsaved edits are never dropped
// without a word: the window's close button goes through the web view's
// close path, which runs the page's beforeunload handler (the page holds one
// only while it has unsaved edits), and WebKit's leave-page confirmation is
// answered with a native question, "Discard" or "Cancel".

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tessary::shell::gtk {

// Connects `window`'s delete-event to webkit_web_view_try_close(`view`) and
// answers the view's before-unload confirmations with a dialog over
// `window` (under automation too, so tests drive the path people use). The
// view's "close" signal must destroy the window (the page agreed, or had
// nothing to lose).
void guard_window_close(GtkWindow* window, WebKitWebView* view);

// The native question, a modal dialog titled "Unsaved changes" with the
// buttons "Discard" (Alt+D) and "Cancel" (the default, and Escape): true
// when the user chose "Discard".
bool ask_discard_changes(GtkWindow* parent);

}  // namespace tessary::shell::gtk
