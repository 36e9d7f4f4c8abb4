#pragma once
// The app's built-in configuration: identity, the one window and where the
// page lives. Nothing here is read from a file or the environment.

#include <string_view>

namespace tessary::shell {

struct Identity {
  std::string_view product_name;  // shown to people and to automation clients
  std::string_view program_name;  // data folder, window class, icon name
  std::string_view app_id;        // reverse-domain identifier
  std::string_view version;       // "MAJOR.MINOR.PATCH"
  unsigned version_major, version_minor, version_patch;
};

// The version is the build's project version, handed in by CMake, so the
// program, automation clients and the package never disagree.
inline constexpr Identity kIdentity{"Tessary",          "tessary",           "dev.tessary.Tessary",
                                    TESSARY_VERSION,    TESSARY_VERSION_MAJOR, TESSARY_VERSION_MINOR,
                                    TESSARY_VERSION_PATCH};

struct WindowSpec {
  std::string_view label;
  std::string_view title;
  int width, height;  // inner size, logical pixels
  bool resizable, decorated, visible;
};

// The only window. No position: the window manager places it.
inline constexpr WindowSpec kMainWindow{"main", "Tessary", 1200, 800, true, true, true};

}  // namespace tessary::shell
