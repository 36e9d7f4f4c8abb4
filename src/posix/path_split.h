#pragma once
// Splitting a path's text into folder and last component, without touching
// the file system: the records and the files made beside a target are named
// from the path exactly as the page sent it.

#include <string>
#include <string_view>

namespace tessary {

struct PathParts {
  std::string_view folder;  // "" for a bare name, "/" for a name at the root
  std::string_view name;    // the last component
};

// "a/b/.env" -> {"a/b", ".env"}. Separators and "." components at the end of
// either part are not components of their own: "a/./.env" -> {"a", ".env"},
// "a/b/" -> {"a", "b"}, "a//.env" -> {"a", ".env"}, "/.env" -> {"/", ".env"}.
PathParts split_path(std::string_view path);

// The last component of `path`, trailing separators aside; the whole path
// when it has none ("/" -> "/", "" -> "").
std::string_view last_component(std::string_view path);

// `name` inside `folder`, as split_path gives them back.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace tessary
