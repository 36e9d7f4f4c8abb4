#include "shell/page_typeface.h"

#include <cstdio>

namespace tessary::shell {

std::string css_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || byte < 0x20 || byte == 0x7F) {
      // A hex escape ends at the space after it.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%X ", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string text_typeface_sheet(const std::function<bool(std::string_view)>& installed,
                                std::string_view interface_family) {
  std::string family = interface_family.empty() ? "system-ui" : css_string(interface_family);
  for (const std::string_view preferred : kPreferredTextFamilies) {
    if (installed(preferred)) {
      family = css_string(preferred);
      break;
    }
  }
  // Outside the page's layers, so it wins over the page's own theme.
  return "html:root { --font-sans: " + family + ", sans-serif; }";
}

}  // namespace tessary::shell
