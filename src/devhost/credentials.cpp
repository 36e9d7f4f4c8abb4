/*
 * Checks the scheme and the space after it, then trims what follows; the result is a view into the
 * caller's text, which must outlive it.
 */
#include "devhost/credentials.h"

#include <algorithm>
#include <cctype>

#include "devhost/header_text.h"

namespace tessary::devhost {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts matter: std::tolower is undefined for negative char values.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<std::string_view> bearer_credentials(std::string_view authorization) {
  constexpr std::string_view kScheme = "Bearer";
  // The size test comes first so that index 6 exists; "Bearerabc" fails there because that
  // character is not a space.
  if (authorization.size() <= kScheme.size() || !equals_ignoring_case(authorization.substr(0, kScheme.size()), kScheme) ||
      authorization[kScheme.size()] != ' ') {
    return std::nullopt;
  }
  const std::string_view credentials = trim_blanks(authorization.substr(kScheme.size()));
  if (credentials.empty()) return std::nullopt;
  return credentials;
}

}  // namespace tessary::devhost
