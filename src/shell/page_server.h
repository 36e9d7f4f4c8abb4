#pragma once
// Answers the web view's requests for the page from the embedded assets.
// Independent of any toolkit: the shell copies the response into its own.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessary::shell {

// Every response carries it. Scripts and style sheets come only from the
// page's own origin and never inline; the page may not be framed and may
// not frame anything. Styles also allow inline: the toast and dialog widgets
// add <style> elements at run time.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; font-src 'self'; connect-src 'self'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-src 'none'; frame-ancestors 'none'";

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
