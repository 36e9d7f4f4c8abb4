#pragma once
// The page's own origin: a custom URI scheme served from memory. Only
// documents of this origin may be shown and may use the bridge.

#include <string_view>

namespace tessary::shell {

inline constexpr std::string_view kPageScheme = "tessary";
inline constexpr std::string_view kPageOrigin = "tessary://localhost";
inline constexpr std::string_view kEntryUri = "tessary://localhost/index.html";

// True when `uri` names a resource of the page's origin: exactly the scheme
// and host above, with no user, port or other host.
bool is_page_uri(std::string_view uri);

}  // namespace tessary::shell
