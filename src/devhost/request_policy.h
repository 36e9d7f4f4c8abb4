#pragma once
// Which requests the devhost is willing to look at. It listens on loopback,
// but a web page in any browser on the machine can still aim requests at it;
// these checks keep such pages out, before any credential is looked at.

#include <string>
#include <string_view>

namespace tessary::devhost {

// True when a Host header value names the devhost itself: "127.0.0.1:PORT"
// or "localhost:PORT" (the name in any letter case). Any other name is a page
// that had its own domain name point at loopback (DNS rebinding) and would
// otherwise count as same-origin with the devhost.
bool is_own_host(std::string_view host, int port);

// The origin of a page served under the Host header value `host` (one that
// is_own_host accepted): "http://" and the host in lower case. A request
// whose Origin differs came from a page of another origin.
std::string origin_for_host(std::string_view host);

// True when `content_type` names JSON: "application/json", in any letter
// case, optionally followed by parameters ("; charset=utf-8"). Form and text
// types, which a foreign page may send without asking first, are not JSON.
bool is_json_content_type(std::string_view content_type);

}  // namespace tessary::devhost
