/*
 * Turns a request path into a complete response from the embedded assets: 200 with the unpacked
 * body, 404 for an unknown path, 500 with the error text when unpacking fails.
 */
#include "shell/page_server.h"

#include "assets/embedded_assets.h"

namespace tessary::shell {
namespace {

PageResponse make_response(int status, std::string reason, std::string_view content_type, std::string body) {
  PageResponse response{status, std::move(reason), {}, std::move(body)};
  response.headers = {{"Content-Type", std::string(content_type)}};
  // Added here so that error responses carry the security headers too.
  for (const auto& [name, value] : assets::kPageSecurityHeaders) response.headers.emplace_back(name, value);
  return response;
}

}  // namespace

std::string_view PageResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // The match is case-sensitive and the first one wins; the view is valid only while this
    // response's headers are unchanged.
    if (key == name) return value;
  }
  return {};
}

PageResponse serve_page_path(std::string_view path) {
  if (path == "/") path = "/index.html";
  const assets::Asset* asset = assets::find(path);
  if (asset == nullptr) {
    return make_response(404, "Not Found", "text/plain; charset=utf-8", "Not Found");
  }
  // The web view does not decode Brotli on a custom scheme: hand it plain bytes.
  auto plain = assets::decompress(*asset);
  if (!plain) return make_response(500, "Internal Server Error", "text/plain; charset=utf-8", plain.error());
  return make_response(200, "OK", asset->content_type, std::move(*plain));
}

}  // namespace tessary::shell
