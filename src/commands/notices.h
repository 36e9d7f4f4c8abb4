#pragma once
// Notices: what the core tells the page unasked, as JSON text. Each host
// delivers them in its own way (an event in the app's page, an event stream
// from the devhost).

#include <string>
#include <string_view>

namespace tessary {

// {"type":"fileChanged","path":P}: another program changed, replaced or
// deleted the file the page has open; P is the path as the page read it.
std::string file_changed_notice(std::string_view path);

}  // namespace tessary
