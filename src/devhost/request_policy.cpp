/*
 * Judges header values by lower-casing them and comparing whole strings, so a host without its
 * port, such as "localhost", does not match.
 */
#include "devhost/request_policy.h"

#include <algorithm>
#include <cctype>

#include "devhost/header_text.h"

namespace tessary::devhost {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return out;
}

}  // namespace

bool is_own_host(std::string_view host, int port) {
  const std::string name = lower(host);
  const std::string suffix = ":" + std::to_string(port);
  return name == "127.0.0.1" + suffix || name == "localhost" + suffix;
}

std::string origin_for_host(std::string_view host) { return "http://" + lower(host); }

bool is_json_content_type(std::string_view content_type) {
  // Without a ';' find gives npos and substr keeps the whole value; "Application/JSON ;
  // charset=utf-8" is cut and trimmed to "Application/JSON".
  const std::string_view media = trim_blanks(content_type.substr(0, content_type.find(';')));
  return lower(media) == "application/json";
}

}  // namespace tessary::devhost
