#pragma once
// The app's built-in configuration: identity, the one window and where the
// page lives. Nothing here is read from a file or the environment.

#include <string_view>

namespace tessary::shell {

struct Identity {
  std::string_view product_name;  // shown to people and to automation clients
  std::string_view program_name;  // data folder, window class, icon name
  std::string_view app_id;        // reverse-domain identifier
  unsigned version_major, version_minor, version_patch;
};

inline constexpr Identity kIdentity{"Tessary", "tessary", "dev.tessary.Tessary", 0, 1, 0};

struct WindowSpec {
  std::string_view label;
  std::string_view title;
  int width, height;  // inner size, logical pixels
  bool resizable, decorated, visible;
};

// The only window. No position: the window manager places it.
inline constexpr WindowSpec kMainWindow{"main", "Tessary", 1200, 800, true, true, true};

}  // namespace tessary::shell
