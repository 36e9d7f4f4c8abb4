#include "scanner/grouping.h"

#include <algorithm>

#include "guard/path_id.h"
#include "posix/path_split.h"
#include "wire/path_text.h"

namespace tessary {
namespace {

// Splits off the next component of `rest`. The leading separator of an
// absolute path is a component of its own ("/"), so that it compares equal
// between two absolute paths and before any name of a relative one.
std::string_view next_component(std::string_view& rest) {
  if (rest.starts_with('/')) {
    const std::size_t skip = rest.find_first_not_of('/');
    rest.remove_prefix(skip == std::string_view::npos ? rest.size() : skip);
    return "/";
  }
  const std::size_t end = std::min(rest.find('/'), rest.size());
  const std::string_view component = rest.substr(0, end);
  rest.remove_prefix(end);
  const std::size_t skip = rest.find_first_not_of('/');
  rest.remove_prefix(skip == std::string_view::npos ? rest.size() : skip);
  return component;
}

// `folder` relative to `root` when it lies below it, else its last component.
std::string_view project_name(std::string_view folder, std::string_view root) {
  std::string_view base = root;
  while (base.size() > 1 && base.ends_with('/')) base.remove_suffix(1);
  if (!base.empty() && folder.size() > base.size() && folder.starts_with(base)) {
    std::string_view rest = folder.substr(base.size());
    if (base == "/" || rest.starts_with('/')) {
      const std::size_t skip = rest.find_first_not_of('/');
      if (skip != std::string_view::npos) return rest.substr(skip);
    }
  }
  return last_component(folder);
}

}  // namespace

bool ComponentOrder::operator()(std::string_view a, std::string_view b) const noexcept {
  while (!a.empty() && !b.empty()) {
    // std::string_view compares with char_traits<char>, i.e. as unsigned
    // bytes, a proper prefix first.
    if (const int c = next_component(a).compare(next_component(b)); c != 0) return c < 0;
  }
  return a.empty() && !b.empty();
}

std::vector<ProjectGroup> build_groups(FolderMap folders, const ProjectFileMap& project_files,
                                       std::string_view root) {
  std::vector<ProjectGroup> groups;
  groups.reserve(folders.size());
  for (auto& [folder, files] : folders) {
    std::stable_sort(files.begin(), files.end(), [](const EnvFileRef& x, const EnvFileRef& y) {
      return x.file_name < y.file_name;
    });
    const auto found = project_files.find(folder);
    groups.push_back(ProjectGroup{
        .id = hash_path(folder),
        .name = lossy_utf8(project_name(folder, root)),
        .root_path = lossy_utf8(folder),
        .env_files = std::move(files),
        .project_files = project_file_names(found == project_files.end() ? ProjectFileSet{0} : found->second),
    });
  }
  return groups;
}

}  // namespace tessary
