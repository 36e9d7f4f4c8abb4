/*
 * Checks which URIs is_page_uri takes for the page's own, with a table of near misses.
 */
#include "shell/page_origin.h"

#include <gtest/gtest.h>

#include <utility>

namespace tessary::shell {
namespace {

TEST(PageOrigin, AcceptsOnlyThePagesOwnSchemeAndHost) {
  // A bare prefix test would let localhost.evil, localhost:8080 and localhost@evil through, so
  // what follows the host matters: in the accepted rows it is a slash, a question mark or the end.
  const std::pair<const char*, bool> cases[] = {
      {"tessary://localhost/index.html", true},
      {"tessary://localhost/", true},
      {"tessary://localhost", true},
      {"tessary://localhost/assets/x.js?v=1#top", true},
      {"tessary://localhost?x", true},
      {"tessary://localhost.evil/index.html", false},
      {"tessary://localhost:8080/index.html", false},
      {"tessary://localhost@evil/index.html", false},
      {"tessary://localhos/index.html", false},
      {"tessary://other/index.html", false},
      {"TESSARY://localhost/index.html", false},
      {"https://localhost/index.html", false},
      {"about:blank", false},
      {"file:///tmp/tessary://localhost/", false},
      {"", false},
  };
  for (const auto& [uri, expected] : cases) EXPECT_EQ(is_page_uri(uri), expected) << uri;
}

}  // namespace
}  // namespace tessary::shell
