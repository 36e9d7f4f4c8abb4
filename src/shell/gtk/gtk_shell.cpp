// The Linux shell: a GTK 3 window holding a WebKitGTK web view that shows the
// embedded page.

#include <cstdlib>
#include <string>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "shell/app_config.h"
#include "shell/gtk/automation.h"
#include "shell/gtk/bridge.h"
#include "shell/gtk/close_guard.h"
#include "shell/gtk/folder_picker.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/navigation_policy.h"
#include "shell/gtk/page_scheme.h"
#include "shell/gtk/page_typeface_gtk.h"
#include "shell/page_origin.h"
#include "shell/shell.h"

namespace tessary::shell {
namespace gtk {
namespace {

std::string app_folder(const char* base) {
  gchar* path = g_build_filename(base, std::string(kIdentity.program_name).c_str(), nullptr);
  std::string folder(path);
  g_free(path);
  return folder;
}

std::string missing_display() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
    return "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
  }
  std::string text = "cannot open the display";
  if (x11 != nullptr && *x11 != '\0') text += std::string(" DISPLAY=") + x11;
  if (wayland != nullptr && *wayland != '\0') text += std::string(" WAYLAND_DISPLAY=") + wayland;
  return text;
}

// Local storage (the page's remembered folder and language) lives under
// $XDG_DATA_HOME/tessary; the (mostly unused) cache under $XDG_CACHE_HOME.
WebKitWebContext* make_web_context() {
  const std::string data = app_folder(g_get_user_data_dir());
  const std::string cache = app_folder(g_get_user_cache_dir());
  WebKitWebsiteDataManager* storage = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(storage);
  g_object_unref(storage);
  // One page from memory: no memory or disk cache to speak of.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The web process runs confined (bubblewrap): it renders a page that shows
  // the contents of the user's env files, and needs no access of its own.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  register_page_scheme(context);
  return context;
}

WebKitWebView* make_web_view(WebKitWebContext* context, bool automation) {
  // No GPU compositing: the page is a form and a list, drawn well enough in
  // software, which also works where GL does not (virtual machines, remote
  // and virtual X servers, where accelerated views stay blank) and keeps
  // about 110 MB of GL buffers out of the web process.
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
      "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_text_typeface_sheet(content);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "user-content-manager", content, "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  return WEBKIT_WEB_VIEW(view);
}

// The window icon, from the copy built into the program. X11 refuses an icon
// property larger than one request (about 128x128 pixels), so the window gets
// the icon scaled to the usual sizes instead of the packaging size.
void set_app_icon() {
#ifdef TESSARY_HAVE_ICON
  GError* error = nullptr;
  GdkPixbuf* icon = gdk_pixbuf_new_from_resource("/dev/tessary/Tessary/icon.png", &error);
  if (icon == nullptr) {
    g_printerr("tessary: no window icon: %s\n", error->message);
    g_error_free(error);
    return;
  }
  GList* sizes = nullptr;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    sizes = g_list_append(sizes, gdk_pixbuf_scale_simple(icon, size, size, GDK_INTERP_HYPER));
  }
  gtk_window_set_default_icon_list(sizes);
  g_list_free_full(sizes, g_object_unref);
  g_object_unref(icon);
#endif
}

class GtkShell final : public Shell {
 public:
  GtkShell(Dispatcher& dispatcher, NoticeBoard& notices, const ShellOptions& options)
      : dispatcher_(dispatcher), notices_(notices), options_(options) {}

  ~GtkShell() override {
    notices_.detach();
    bridge_.reset();
    picker_.reset();
    if (window_ != nullptr) {
      // Only a shell that failed to start still has its window: no loop to quit.
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(window_);
    }
    if (context_ != nullptr) g_object_unref(context_);
  }

  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  std::expected<void, std::string> start() {
    context_ = make_web_context();
    view_ = make_web_view(context_, options_.automation);
    if (options_.automation) allow_automation(context_, view_);
    keep_to_page_origin(view_);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), std::string(kMainWindow.title).c_str());
    gtk_window_set_role(GTK_WINDOW(window_), std::string(kMainWindow.label).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), kMainWindow.width, kMainWindow.height);
    gtk_window_set_resizable(GTK_WINDOW(window_), kMainWindow.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window_), kMainWindow.decorated);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroyed), this);
    // window.close() from the page, the end of an automation session, or a
    // close request the page let through.
    g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
    guard_window_close(GTK_WINDOW(window_), view_, &close_question_);

    picker_ = std::make_unique<FolderPicker>(GTK_WINDOW(window_));
    auto bridge = Bridge::install(view_, dispatcher_, *picker_, close_question_);
    if (!bridge) return std::unexpected(bridge.error());
    bridge_ = std::move(*bridge);

    // Notices come from a watch thread; each is handed to the main thread,
    // where the shell and its view live.
    notices_.attach([this](std::string notice) {
      run_on_main([this, notice = std::move(notice)] { deliver_notice(notice); });
    });

    webkit_web_view_load_uri(view_, std::string(kEntryUri).c_str());
    // After the load has set the web process going: scaling the icon then
    // overlaps its start instead of delaying it.
    set_app_icon();
    if (kMainWindow.visible) gtk_widget_show_all(window_);
    return {};
  }

  void run() override {
    if (window_ != nullptr) gtk_main();
  }

 private:
  // Fires the notice event in the page's own world. The notice is data: it
  // goes in as a JSON string literal, never as code.
  void deliver_notice(const std::string& notice) {
    if (view_ == nullptr) return;
    const std::string script = "window.dispatchEvent(new CustomEvent(\"tessary:bridge-notice\", {detail: " +
                               nlohmann::json(notice).dump(-1, ' ', true) + "}));";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }

  static void on_window_destroyed(GtkWidget*, gpointer self) {
    auto& shell = *static_cast<GtkShell*>(self);
    shell.notices_.detach();
    shell.bridge_.reset();
    shell.picker_.reset();
    shell.window_ = nullptr;
    shell.view_ = nullptr;
    gtk_main_quit();
  }

  Dispatcher& dispatcher_;
  NoticeBoard& notices_;
  ShellOptions options_;
  WebKitWebContext* context_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  std::unique_ptr<FolderPicker> picker_;
  CloseQuestion close_question_;  // the page's texts, in its language
  std::unique_ptr<Bridge> bridge_;
};

}  // namespace
}  // namespace gtk

std::expected<std::unique_ptr<Shell>, std::string> start_shell(Dispatcher& dispatcher, NoticeBoard& notices,
                                                               const ShellOptions& options) {
  g_set_prgname(std::string(kIdentity.program_name).c_str());
  g_set_application_name(std::string(kIdentity.product_name).c_str());
  // The app takes no toolkit options: GTK sees no arguments.
  if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(gtk::missing_display());
  auto shell = std::make_unique<gtk::GtkShell>(dispatcher, notices, options);
  if (auto started = shell->start(); !started) return std::unexpected(started.error());
  return shell;
}

}  // namespace tessary::shell
