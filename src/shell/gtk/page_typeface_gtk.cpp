/*
 * Builds the page's text style sheet and adds it to a content manager. text_typeface_sheet() gets
 * two inputs from here: a test for installed families, backed by fontconfig, and the family of
 * GTK's interface font.
 */
#include "shell/gtk/page_typeface_gtk.h"

#include <string>

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>

#include "shell/page_typeface.h"

namespace tessary::shell::gtk {
namespace {

// Whether fontconfig knows a font of exactly this family (no substitutes).
bool family_installed(std::string_view family) {
  const std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
  // FcFontList only lists fonts that match the pattern, while FcFontMatch would return the nearest
  // substitute and make every family look installed.
  FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
  const bool found = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  return found;
}

// The family of the desktop's interface font ("Cantarell 11" gives
// "Cantarell"); empty when GTK has none.
std::string interface_family() {
  gchar* font_name = nullptr;
  // g_object_get returns a copy of the string, which is freed below.
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &font_name, nullptr);
  std::string family;
  if (font_name != nullptr) {
    PangoFontDescription* description = pango_font_description_from_string(font_name);
    // The name belongs to the description, so it is copied before the description is freed.
    if (const char* name = pango_font_description_get_family(description); name != nullptr) family = name;
    pango_font_description_free(description);
    g_free(font_name);
  }
  return family;
}

}  // namespace

void add_text_typeface_sheet(WebKitUserContentManager* manager) {
  const std::string css = text_typeface_sheet(family_installed, interface_family());
  // The two null lists set no URI limits; the sheet applies to the top frame only.
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_STYLE_LEVEL_AUTHOR, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(manager, sheet);
  webkit_user_style_sheet_unref(sheet);
}

}  // namespace tessary::shell::gtk
