#pragma once
// Turns the env files found by a walk, collected by folder, into the ordered
// list of project groups that a scan answers with.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/project_files.h"
#include "wire/records.h"

namespace tessary {

// Orders paths (raw bytes) component by component from the left, each pair
// of components by their unsigned bytes, a component that is a proper prefix
// of the other first, and a path with fewer components first when all shared
// ones are equal. So "/r/x/app" comes before "/r/x y/app", unlike the byte
// order of the whole texts.
struct ComponentOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// Folder path (raw bytes) -> the env files found directly in it, in walk order.
using FolderMap = std::map<std::string, std::vector<EnvFileRef>, ComponentOrder>;

// One group per folder, in folder order: the scanned folder first, then
// its subfolders component by component, as a tree lists them. A group is
// named by its folder's path relative to `root` (the scanned folder), so
// that two packages both called "api" read "apps/api" and "services/api";
// the scanned folder itself, and a folder outside it, by their last
// component. Files are sorted stably by file name (byte order of their
// texts). Each group lists the project files that `project_files` holds for
// its folder; folders there without env files make no group. Cannot fail.
std::vector<ProjectGroup> build_groups(FolderMap folders, const ProjectFileMap& project_files,
                                       std::string_view root = {});

}  // namespace tessary
