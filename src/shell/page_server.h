#pragma once
// Answers the web view's requests for the page from the embedded assets.
// Independent of any toolkit: the shell copies the response into its own.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/page_headers.h"

namespace tessary::shell {

// Every response carries the page's security headers (assets/page_headers.h,
// shared with the devhost); the policy is named here for the shell's tests.
using assets::kContentSecurityPolicy;

struct PageResponse {
  int status = 200;
  std::string reason;
  // Every header, Content-Type included: the shell sends exactly these.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::string_view header(std::string_view name) const;
};

// The response for the request path `path` ("/" and "/index.html" are the
// entry document, "/assets/<name>" the script and style sheet): the plain
// bytes of the asset, 404 for any other path, 500 if an asset is corrupt.
PageResponse serve_page_path(std::string_view path);

}  // namespace tessary::shell
