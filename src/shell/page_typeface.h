#pragma once
// The page's text typeface, decided once by the app. The page asks for
// "Space Grotesk", then "Sora", then the system's interface typeface, then
// any sans-serif. The web view looks up every family of that list that is
// not installed again for each size and weight the page uses, and that costs
// the first drawing tens of milliseconds; the app knows which fonts are
// installed, so it hands the page the one family that will be used.

#include <functional>
#include <string>
#include <string_view>

namespace tessary::shell {

// The page's preferred text families, in order.
inline constexpr std::string_view kPreferredTextFamilies[] = {"Space Grotesk", "Sora"};

// `text` as a quoted CSS string.
std::string css_string(std::string_view text);

// A style sheet that sets the page's text typeface (its --font-sans) to the
// first preferred family that `installed` says is there, else to
// `interface_family` (the system's interface typeface; system-ui when it is
// not known), followed by sans-serif.
std::string text_typeface_sheet(const std::function<bool(std::string_view)>& installed,
                                std::string_view interface_family);

}  // namespace tessary::shell
