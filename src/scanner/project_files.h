#pragma once
// The well-known project files whose presence in a group's folder tells the
// page how that project reads its env files. The walk meets every entry
// anyway, so noting them costs one name test per entry and no file access.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scanner/dir_walker.h"

namespace tessary {

// The names, byte for byte, in the order an answer lists them.
inline constexpr std::array<std::string_view, 10> kProjectFileNames = {
    "package.json", "pyproject.toml", "requirements.txt",   "setup.py",           "Pipfile",
    "go.mod",       "compose.yaml",   "compose.yml",        "docker-compose.yml", "docker-compose.yaml"};

// A set of those names: bit i stands for kProjectFileNames[i].
using ProjectFileSet = std::uint16_t;
static_assert(kProjectFileNames.size() <= 16, "ProjectFileSet has a bit per name");

// Folder path (raw bytes) -> the project files met directly in it. Only
// folders holding at least one have an entry: most folders of a tree hold
// none, and only the few that become groups are ever looked up.
using ProjectFileMap = std::unordered_map<std::string, ProjectFileSet>;

// The bit of an entry that counts as a project file: a regular file or a
// link (by the entry's own type, whatever the link points to, if anything)
// named exactly as one of kProjectFileNames; 0 for every other entry. A
// folder with such a name does not say how a project is built.
ProjectFileSet project_file_bit(EntryKind kind, std::string_view name) noexcept;

// The names in `set`, in the order of kProjectFileNames.
std::vector<std::string> project_file_names(ProjectFileSet set);

}  // namespace tessary
