#pragma once
// Reading HTTP header values.

#include <string_view>

namespace tessary::devhost {

// `text` without the spaces and tabs around it (HTTP's optional white space).
inline std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace tessary::devhost
