#pragma once
// Keeps the web view on the app's own page.

#include <webkit2/webkit2.h>

namespace tessary::shell::gtk {

// Ignores every navigation to another origin (a link, a dropped file, a
// redirect) and every request for a new window.
void keep_to_page_origin(WebKitWebView* view);

}  // namespace tessary::shell::gtk
