/*
 * Checks the style sheet that sets the page's font and the quoting of family names put into it.
 */
#include "shell/page_typeface.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessary::shell {
namespace {

TEST(TextTypefaceSheet, NamesTheFirstInstalledFamilyOfTheListThenSansSerif) {
  struct Case {
    std::set<std::string, std::less<>> installed;
    std::string_view interface_family;
    std::string_view font_sans;
  };
  // A listed family beats the interface's own. Inter is installed in the last row but not picked,
  // so the interface family is used; with that empty too, the unquoted keyword system-ui remains.
  const Case cases[] = {
      {{"Space Grotesk", "Sora"}, "Cantarell", R"("Space Grotesk", sans-serif)"},
      {{"Sora"}, "Cantarell", R"("Sora", sans-serif)"},
      {{}, "Cantarell", R"("Cantarell", sans-serif)"},
      {{}, "", "system-ui, sans-serif"},
      {{"Inter"}, "Noto Sans", R"("Noto Sans", sans-serif)"},
  };
  for (const auto& c : cases) {
    const auto installed = [&](std::string_view family) { return c.installed.contains(family); };
    EXPECT_EQ(text_typeface_sheet(installed, c.interface_family),
              "html:root { --font-sans: " + std::string(c.font_sans) + "; }")
        << c.interface_family;
  }
}

TEST(CssString, QuotesAndEscapesWhatWouldEndOrBreakTheString) {
  EXPECT_EQ(css_string("Noto Sans"), R"("Noto Sans")");
  // The space after each hex escape ends it: without it, the b after \22 would be read as a
  // further digit.
  EXPECT_EQ(css_string(R"(a"b\c)"), R"("a\22 b\5C c")");
  EXPECT_EQ(css_string("x\ny}"), "\"x\\A y}\"");
  EXPECT_EQ(css_string("日本語"), "\"日本語\"");
}

}  // namespace
}  // namespace tessary::shell
