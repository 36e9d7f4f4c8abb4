#pragma once
// Hands the page its text typeface (see shell/page_typeface.h): a style sheet
// in the view's content manager, decided from the installed fonts and the
// desktop's interface font.

#include <webkit2/webkit2.h>

namespace tessary::shell::gtk {

void add_text_typeface_sheet(WebKitUserContentManager* manager);

}  // namespace tessary::shell::gtk
