#include "scanner/env_name.h"

#include <algorithm>
#include <array>

namespace tessary {

bool is_env_file_name(std::string_view name) noexcept {
  constexpr std::string_view kBase = ".env";
  if (!name.starts_with(kBase)) return false;
  const std::string_view rest = name.substr(kBase.size());
  if (rest.empty()) return true;
  // "." followed by one or more characters other than a line feed, up to the
  // very end of the name.
  return rest.size() >= 2 && rest.front() == '.' && rest.find('\n') == std::string_view::npos;
}

bool is_ignored_dir(EntryKind kind, std::string_view name) noexcept {
  static constexpr std::array<std::string_view, 8> kIgnored = {
      ".git", "dist", "build", ".next", "target", ".turbo", ".cache", "node_modules"};
  return kind == EntryKind::Directory &&
         std::find(kIgnored.begin(), kIgnored.end(), name) != kIgnored.end();
}

}  // namespace tessary
