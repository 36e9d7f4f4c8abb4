/*
 * Settles the web view's policy decisions through one signal handler. TRUE means the decision was
 * made here, by ignoring it; FALSE leaves it to WebKit's default.
 */
#include "shell/gtk/navigation_policy.h"

#include "shell/page_origin.h"

namespace tessary::shell::gtk {
namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // A request without a URI is refused like one to a foreign origin.
      if (uri != nullptr && is_page_uri(uri)) return FALSE;  // WebKit's default: go ahead
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    // Response decisions land here, after the navigation itself was let through.
    default:
      return FALSE;
  }
}

}  // namespace

void keep_to_page_origin(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace tessary::shell::gtk
