#pragma once
// Which requests the devhost is willing to look at. It listens on loopback,
// but a web page in any browser on the machine can still aim requests at it;
// these checks keep such pages out.

#include <string>
#include <string_view>

namespace tessary::devhost {

// The devhost's own origin: "http://127.0.0.1:PORT".
std::string own_origin(int port);

// True when `content_type` names JSON: "application/json", in any letter
// case, optionally followed by parameters ("; charset=utf-8"). Form and text
// types, which a foreign page may send without asking first, are not JSON.
bool is_json_content_type(std::string_view content_type);

}  // namespace tessary::devhost
