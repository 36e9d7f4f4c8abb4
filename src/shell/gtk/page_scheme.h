#pragma once
// Serves the embedded page to the web view under the page's own URI scheme.

#include <webkit2/webkit2.h>

namespace tessary::shell::gtk {

// Registers the scheme on `context`, as secure and CORS-enabled so that
// module scripts with `crossorigin` load and local storage is kept.
void register_page_scheme(WebKitWebContext* context);

}  // namespace tessary::shell::gtk
