#pragma once
// The page's bridge to the core: window.__TESSARY_BRIDGE__ in the page's
// world, a relay in an isolated world, and the native handlers "invoke" and
// "pickFolder" that only the relay can reach.
//
// What guards the handlers, layer by layer:
// - The isolated world. The handlers exist only in a script world whose one
//   script is the relay, and WebKit injects the relay only into the top frame
//   of the page's own origin. A document in any other frame or of any other
//   origin finds no handler in its own world and cannot fire events on the
//   page's window, even if it got into the view.
// - Nothing else gets into the view: navigations to another origin, in the
//   top frame or in a subframe, and new windows are refused
//   (navigation_policy.h); the origin serves only the embedded page, under a
//   content-security policy that admits scripts from the origin alone (no
//   inline script, no eval) and no frames (page_server.h).
// - A handler serves a message only while the view shows the page's origin
//   (`serve`).
// Scripts of the page's own document can fire the relay's events; they can
// call window.__TESSARY_BRIDGE__ just as well, as the page's command client
// must. No channel between the two halves could bar them, so none is tried:
// the guard is the one above, on which documents and scripts run at all.
//
// Messages carry the user's secrets: nothing here logs their contents.

#include <expected>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "commands/dispatcher.h"
#include "shell/gtk/close_guard.h"
#include "shell/gtk/folder_picker.h"
#include "shell/gtk/script_reply.h"

namespace tessary::shell::gtk {

class Bridge {
 public:
  // Adds the bridge scripts and handlers to `view`'s content manager, for
  // the pages loaded after this call. The page's close question texts land
  // in `question`. `view`, `dispatcher`, `picker` and `question` must outlive
  // the bridge. Fails when the scripts are missing from the build.
  static std::expected<std::unique_ptr<Bridge>, std::string> install(WebKitWebView* view, Dispatcher& dispatcher,
                                                                     FolderPicker& picker, CloseQuestion& question);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

 private:
  Bridge(WebKitWebView* view, Dispatcher& dispatcher, FolderPicker& picker, CloseQuestion& question)
      : view_(view), dispatcher_(dispatcher), picker_(picker), question_(question) {}

  using Handler = void (Bridge::*)(JSCValue* message, std::unique_ptr<ScriptReply> answer);

  static gboolean on_invoke(WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) noexcept;
  static gboolean on_pick_folder(WebKitUserContentManager* manager, JSCValue* message,
                                 WebKitScriptMessageReply* reply, gpointer self) noexcept;
  static gboolean on_close_question(WebKitUserContentManager* manager, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self) noexcept;
  // Every message passes here: it is served only while the view shows the
  // page's origin, and whatever goes wrong still answers the call.
  gboolean serve(JSCValue* message, WebKitScriptMessageReply* reply, Handler handle) noexcept;
  bool shows_app_page() const;
  // The message is the JSON text of one command for the dispatcher.
  void invoke(JSCValue* message, std::unique_ptr<ScriptReply> answer);
  // Answers the chosen folder's path as a JSON string, or null.
  void pick_folder(JSCValue* message, std::unique_ptr<ScriptReply> answer);
  // Takes the JSON text {"title","detail","discard","cancel"} (each a short
  // non-empty string) as the close question's texts; answers null.
  void set_close_question(JSCValue* message, std::unique_ptr<ScriptReply> answer);

  WebKitWebView* view_;
  WebKitUserContentManager* manager_ = nullptr;
  Dispatcher& dispatcher_;
  FolderPicker& picker_;
  CloseQuestion& question_;
};

}  // namespace tessary::shell::gtk
