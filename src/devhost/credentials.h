#pragma once
// Where a request carries the devhost's token: in the Authorization header,
// as curl, the tests and the page it serves send it. Never in a cookie: a
// browser sends the cookies of 127.0.0.1 to every server on that address,
// whatever its port, and any of them could replay it. This only finds what
// was presented; AccessToken judges it.

#include <optional>
#include <string_view>

namespace tessary::devhost {

// The credentials of an Authorization header value "Bearer TOKEN" (the
// scheme in any letter case, then one or more spaces); nullopt for any other
// scheme, or when nothing follows it.
std::optional<std::string_view> bearer_credentials(std::string_view authorization);

}  // namespace tessary::devhost
