#pragma once
// Where a request carries the devhost's token: in the Authorization header
// (curl, the tests, any client that sets headers) or in the cookie that the
// page's entry URL sets (a browser, whose page cannot add a header to its own
// navigation). These only find what was presented; AccessToken judges it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::devhost {

// The credentials of an Authorization header value "Bearer TOKEN" (the
// scheme in any letter case, then one or more spaces); nullopt for any other
// scheme, or when nothing follows it.
std::optional<std::string_view> bearer_credentials(std::string_view authorization);

// The value of every cookie called `name` in a Cookie header value
// ("a=1; b=2"), in order; empty when there is none.
std::vector<std::string_view> cookie_values(std::string_view cookie_header, std::string_view name);

// The token cookie's name for the devhost on `port`. Browsers keep cookies
// per host, not per port: a name of its own keeps two devhosts on one
// machine from overwriting each other's cookie.
std::string token_cookie_name(int port);

// The Set-Cookie value that hands `token` to the browser: sent back only to
// this host (no Domain), on every path, never readable by scripts, and never
// with a request that another site started.
std::string token_cookie(int port, std::string_view token);

}  // namespace tessary::devhost
