/*
 * Permits automation on a web context and, once a session starts, gives it the app's identity and
 * answers its requests for a view with the existing one.
 */
#include "shell/gtk/automation.h"

#include <string>

#include "shell/app_config.h"

namespace tessary::shell::gtk {
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  // The client matches its "browserName" capability against this name.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(kIdentity.product_name).c_str());
  webkit_application_info_set_version(info, kIdentity.version_major, kIdentity.version_minor,
                                      kIdentity.version_patch);
  // The session takes its own reference to `info`, so the local one is dropped right after.
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

}  // namespace

// `view` travels as plain signal data without a reference, so it must outlive these connections.
void allow_automation(WebKitWebContext* context, WebKitWebView* view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
}

}  // namespace tessary::shell::gtk
