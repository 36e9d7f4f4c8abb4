/*
 * Cuts paths up as text only, so ".." stays an ordinary component and links are not considered.
 * The views returned point into the caller's path (or at a literal) and must not outlive it.
 * join_path is the exception: it builds a string of its own.
 */
#include "posix/path_split.h"

namespace tessary {
namespace {

// Drops trailing separators and "." components, keeping a lone "/" or ".".
std::string_view trim_tail(std::string_view path) {
  while (path.size() > 1) {
    if (path.back() == '/') {
      path.remove_suffix(1);
    } else if (path.ends_with("/.")) {
      path.remove_suffix(2);
      // Only "/." gets here: both characters are gone, yet it still means the root.
      if (path.empty()) return "/";
    } else {
      break;
    }
  }
  return path;
}

}  // namespace

PathParts split_path(std::string_view path) {
  const std::string_view trimmed = trim_tail(path);
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return {"", trimmed};
  if (trimmed == "/") return {"/", ""};
  // The slash stays in the folder part so that "/.env" yields "/"; for "a/.env", trim_tail then
  // cuts "a/" to "a".
  return {trim_tail(trimmed.substr(0, slash + 1)), trimmed.substr(slash + 1)};
}

std::string_view last_component(std::string_view path) {
  std::string_view trimmed = path;
  while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  return name.empty() ? path : name;
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && !joined.ends_with('/')) joined.push_back('/');
  joined.append(name);
  return joined;
}

}  // namespace tessary
