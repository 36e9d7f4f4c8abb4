/*
 * Checks that project file names map to bits of a ProjectFileSet and back. project_file_bit turns
 * an entry's kind and name into a bit, or 0 for no match, so results can be OR-ed together
 * blindly; project_file_names lists the set again in the order of kProjectFileNames.
 */
#include "scanner/project_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessary {
namespace {

std::vector<std::string> names_of(EntryKind kind, const std::vector<std::string>& entries) {
  ProjectFileSet set = 0;
  for (const auto& name : entries) set |= project_file_bit(kind, name);
  return project_file_names(set);
}

TEST(ProjectFileBit, EachNameHasItsOwnBitAndComesBackInTableOrder) {
  const std::vector<std::string> all(kProjectFileNames.begin(), kProjectFileNames.end());
  std::vector<std::string> reversed(all.rbegin(), all.rend());
  // Feeding the names in reverse shows that the order comes from the table and not from the input.
  // Two names sharing a bit would also fail here, since the OR would merge them.
  EXPECT_EQ(names_of(EntryKind::RegularFile, reversed), all);
  EXPECT_EQ(names_of(EntryKind::RegularFile, {"docker-compose.yml", "package.json", "go.mod"}),
            (std::vector<std::string>{"package.json", "go.mod", "docker-compose.yml"}));
  EXPECT_TRUE(project_file_names(0).empty());
}

TEST(ProjectFileBit, CountsFilesAndLinksWithExactlyTheNames) {
  for (const auto name : kProjectFileNames) {
    EXPECT_NE(project_file_bit(EntryKind::RegularFile, name), 0) << name;
    EXPECT_NE(project_file_bit(EntryKind::Symlink, name), 0) << name;
    EXPECT_EQ(project_file_bit(EntryKind::Directory, name), 0) << name;
    EXPECT_EQ(project_file_bit(EntryKind::Other, name), 0) << name;
  }
  // Same lengths, prefixes, extensions and case of the real names.
  for (const std::string& name : std::vector<std::string>{
           "", "Package.json", "package.JSON", "package.jsom", "package.json ", "package.json.bak", "package.jso",
        "pipfile", "Pipfile.lock", "go.sum", "go.mo", "setup.cfg", "requirements-dev.txt", "pyproject.tom",
        "compose.yam", "compose.yaml~", "docker-compose.yml.orig", "docker-compose.yamll", "docker-compose.ym",
           "Docker-compose.yml", std::string("go.mod\0", 7), ".env"}) {
    // The name "go.mod" with a trailing NUL is seven bytes long and must not match, so the
    // comparison has to cover the full length.
    EXPECT_EQ(project_file_bit(EntryKind::RegularFile, name), 0) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace tessary
