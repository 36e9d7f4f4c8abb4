#pragma once
// Lets WebDriver (WebKitWebDriver) drive the app's own window, for
// end-to-end tests. Only with the --automation switch.

#include <webkit2/webkit2.h>

namespace tessary::shell::gtk {

// Allows automation on `context`: a session names the app to its client and
// is handed `view` (created as controlled by automation) whenever it asks
// for a browsing context. Closing the view from the client closes the app.
void allow_automation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace tessary::shell::gtk
