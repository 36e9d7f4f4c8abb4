#pragma once
// The page's bridge to the core: window.__TESSARY_BRIDGE__ in the page's
// world, a relay in an isolated world, and the native handlers "invoke" and
// "pickFolder" that only the relay can reach.

#include <expected>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "commands/dispatcher.h"
#include "shell/gtk/folder_picker.h"
#include "shell/gtk/script_reply.h"

namespace tessary::shell::gtk {

class Bridge {
 public:
  // Adds the bridge scripts and handlers to `view`'s content manager, for
  // the pages loaded after this call. `view`, `dispatcher` and `picker` must
  // outlive the bridge. Fails when the scripts are missing from the build.
  static std::expected<std::unique_ptr<Bridge>, std::string> install(WebKitWebView* view, Dispatcher& dispatcher,
                                                                     FolderPicker& picker);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

 private:
  Bridge(WebKitWebView* view, Dispatcher& dispatcher, FolderPicker& picker)
      : view_(view), dispatcher_(dispatcher), picker_(picker) {}

  using Handler = void (Bridge::*)(JSCValue* message, std::unique_ptr<ScriptReply> answer);

  static gboolean on_invoke(WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) noexcept;
  static gboolean on_pick_folder(WebKitUserContentManager* manager, JSCValue* message,
                                 WebKitScriptMessageReply* reply, gpointer self) noexcept;
  // The one barrier between WebKit and the handlers: a message is served
  // only while the window shows the app's own page, and whatever goes wrong
  // still answers the call.
  gboolean serve(JSCValue* message, WebKitScriptMessageReply* reply, Handler handle) noexcept;
  bool shows_app_page() const;
  // The message is the JSON text of one command for the dispatcher.
  void invoke(JSCValue* message, std::unique_ptr<ScriptReply> answer);
  // Answers the chosen folder's path as a JSON string, or null.
  void pick_folder(JSCValue* message, std::unique_ptr<ScriptReply> answer);

  WebKitWebView* view_;
  WebKitUserContentManager* manager_ = nullptr;
  Dispatcher& dispatcher_;
  FolderPicker& picker_;
};

}  // namespace tessary::shell::gtk
