#include "devhost/request_policy.h"

#include <algorithm>
#include <cctype>

namespace tessary::devhost {
namespace {

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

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
  const std::string_view media = trim(content_type.substr(0, content_type.find(';')));
  return lower(media) == "application/json";
}

}  // namespace tessary::devhost
