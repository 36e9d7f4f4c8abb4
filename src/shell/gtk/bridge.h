#pragma once
// The page's bridge to the core: window.__TESSARY_BRIDGE__ in the page's
// world, a relay in an isolated world, and the native handlers "invoke" and
// "pickFolder" that only the relay can reach.

#include <expected>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "main/dispatcher.h"
#include "shell/gtk/folder_picker.h"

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

  static gboolean on_invoke(WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer self) noexcept;
  static gboolean on_pick_folder(WebKitUserContentManager* manager, JSCValue* message,
                                 WebKitScriptMessageReply* reply, gpointer self) noexcept;
  // Messages are served only while the window shows the app's own page.
  bool shows_app_page() const;

  WebKitWebView* view_;
  WebKitUserContentManager* manager_ = nullptr;
  Dispatcher& dispatcher_;
  FolderPicker& picker_;
};

}  // namespace tessary::shell::gtk
