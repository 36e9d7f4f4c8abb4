#include "devhost/credentials.h"

#include <algorithm>
#include <cctype>

#include "devhost/header_text.h"

namespace tessary::devhost {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<std::string_view> bearer_credentials(std::string_view authorization) {
  constexpr std::string_view kScheme = "Bearer";
  if (authorization.size() <= kScheme.size() || !equals_ignoring_case(authorization.substr(0, kScheme.size()), kScheme) ||
      authorization[kScheme.size()] != ' ') {
    return std::nullopt;
  }
  const std::string_view credentials = trim_blanks(authorization.substr(kScheme.size()));
  if (credentials.empty()) return std::nullopt;
  return credentials;
}

std::vector<std::string_view> cookie_values(std::string_view cookie_header, std::string_view name) {
  std::vector<std::string_view> values;
  while (!cookie_header.empty()) {
    const std::size_t end = cookie_header.find(';');
    const std::string_view pair = trim_blanks(cookie_header.substr(0, end));
    cookie_header = end == std::string_view::npos ? std::string_view() : cookie_header.substr(end + 1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && trim_blanks(pair.substr(0, equals)) == name) {
      values.push_back(trim_blanks(pair.substr(equals + 1)));
    }
  }
  return values;
}

std::string token_cookie_name(int port) { return "tessary_devhost_" + std::to_string(port); }

std::string token_cookie(int port, std::string_view token) {
  return token_cookie_name(port) + "=" + std::string(token) + "; Path=/; HttpOnly; SameSite=Strict";
}

}  // namespace tessary::devhost
