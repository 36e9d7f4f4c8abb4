/*
 * Checks how env files collected per folder become an ordered list of project groups. The tests
 * fill a FolderMap by hand, without touching the disk, pass it to build_groups and compare names,
 * root paths, ids and file order. ComponentOrder, tested on its own first, gives the order by path
 * components that the group lists follow.
 */
#include "scanner/grouping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guard/path_id.h"

namespace tessary {
namespace {

TEST(ComponentOrder, ComparesNamesBetweenSeparatorsNotWholeTexts) {
  const struct {
    std::string a, b;
  } ascending[] = {
      {"/r/x/app", "/r/x y/app"},   // "x" < "x y", although '/' > ' '
      {"/r/a/x", "/r/a-b/x"},       // the same, with '-' < '/'
      {"/r/a/b", "/r/ab"},
      {"/r", "/r/a"},               // fewer components first
      {"/", "/a"},
      {"/r/Api", "/r/api"},         // bytes, no case folding
      {"/r/app10", "/r/app2"},      // no natural-number order
      {"/r/z", "/r/\xC3\xA9"},      // unsigned bytes: é after z
      {"/r/\xC3\xA9", "/r/\xFF"},
  };
  // Both directions are checked because a sorted container or sort needs a strict order: if a
  // comes before b, b must not come before a, and a path must not come before itself.
  const ComponentOrder less;
  for (const auto& c : ascending) {
    EXPECT_TRUE(less(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_FALSE(less(c.b, c.a)) << c.b << " < " << c.a;
  }
  EXPECT_FALSE(less("/r/a", "/r/a"));
}

// The id is hashed from the full path, so files with the same name in different folders get
// different ids. Size and time are zero because grouping is checked here without them.
EnvFileRef file_in(const std::string& folder, const std::string& name) {
  return EnvFileRef{.id = hash_path(folder + "/" + name),
                    .absolute_path = folder + "/" + name,
                    .file_name = name,
                    .folder_path = folder,
                    .size = 0,
                    .modified_at = 0};
}

std::vector<std::string> names_of(const std::vector<ProjectGroup>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) out.push_back(g.name + "@" + g.root_path);
  return out;
}

TEST(BuildGroups, NamesGroupsByTheirPathBelowTheScannedFolderInTreeOrder) {
  FolderMap folders;
  for (const char* folder : {"/r/x y/app", "/r/b/api", "/r/x/app", "/r/a/api", "/r/Backend", "/r", "/r/r"}) {
    folders[folder].push_back(file_in(folder, ".env"));
  }
  // Two packages both called "api" are told apart by their paths; the
  // scanned folder comes first, named by its own name.
  for (const char* root : {"/r", "/r/"}) {
    // The map is passed without a move because the second round needs it again. Both spellings of
    // the root must give the same names: the trailing slash of "/r/" must not eat a byte of
    // "a/api" or leave the scanned folder nameless.
    const auto groups = build_groups(folders, {}, root);
    EXPECT_EQ(names_of(groups),
              (std::vector<std::string>{"r@/r", "Backend@/r/Backend", "a/api@/r/a/api", "b/api@/r/b/api", "r@/r/r",
                                        "x/app@/r/x/app", "x y/app@/r/x y/app"}))
        << root;
    // Ids come from the whole folder path and not from the displayed name, so they stay the same
    // whichever folder was scanned.
    EXPECT_EQ(groups[2].id, hash_path("/r/a/api"));
    EXPECT_NE(groups[2].id, groups[3].id);
  }
  // A folder only sharing the root's leading bytes is not below it.
  FolderMap beside;
  beside["/rr/app"].push_back(file_in("/rr/app", ".env"));
  // "/rr/app" starts with the bytes "/r" but lies outside that folder, so the group falls back to
  // its last component, "app".
  EXPECT_EQ(names_of(build_groups(std::move(beside), {}, "/r")), std::vector<std::string>{"app@/rr/app"});
  FolderMap under_fs_root;
  under_fs_root["/srv/app"].push_back(file_in("/srv/app", ".env"));
  // The root "/" already ends in a separator, so just that one byte is cut off: "/srv/app" becomes
  // "srv/app" and not "rv/app".
  EXPECT_EQ(names_of(build_groups(std::move(under_fs_root), {}, "/")), std::vector<std::string>{"srv/app@/srv/app"});
}

TEST(BuildGroups, SortsFilesStablyByNameText) {
  FolderMap folders;
  auto& files = folders["/r/app"];
  // The last two differ only in bytes that become U+FFFD: equal texts keep
  // the walk order.
  for (const char* name : {".env.production", ".env.local", ".env", ".env.Local", ".env.\xEF\xBF\xBD" "b",
                           ".env.\xEF\xBF\xBD" "a"}) {
    files.push_back(file_in("/r/app", name));
  }
  // This entry and the one appended below have the same file name, so only their ids can show
  // whether the sort kept "first" ahead of "second".
  files[4].id = "first";
  files.push_back(file_in("/r/app", ".env.\xEF\xBF\xBD" "b"));
  files.back().id = "second";

  const auto groups = build_groups(std::move(folders), {});
  ASSERT_EQ(groups.size(), 1u);
  std::vector<std::string> order;
  // Only the short hand-set ids are appended to the name. This relies on hash_path giving ids of
  // at least ten characters.
  for (const auto& f : groups[0].env_files) order.push_back(f.file_name + (f.id.size() < 10 ? "#" + f.id : ""));
  EXPECT_EQ(order, (std::vector<std::string>{".env", ".env.Local", ".env.local", ".env.production",
                                             ".env.\xEF\xBF\xBD" "a", ".env.\xEF\xBF\xBD" "b#first",
                                             ".env.\xEF\xBF\xBD" "b#second"}));
}

TEST(BuildGroups, NamesTheFileSystemRootByItsWholePathAndShowsRawBytesAsText) {
  FolderMap folders;
  folders["/"].push_back(file_in("/", ".env"));
  folders["/r/caf\xFF"].push_back(file_in("/r/caf\xFF", ".env"));
  const auto groups = build_groups(std::move(folders), {});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "/");
  EXPECT_EQ(groups[0].root_path, "/");
  EXPECT_EQ(groups[1].name, "caf\xEF\xBF\xBD");
  EXPECT_EQ(groups[1].root_path, "/r/caf\xEF\xBF\xBD");
  // The id is taken from the raw byte \xFF, not from the replacement character shown in the name,
  // so two folders that look alike as text still have different ids.
  EXPECT_EQ(groups[1].id, hash_path("/r/caf\xFF"));
  EXPECT_TRUE(build_groups({}, {}).empty());
}

TEST(BuildGroups, ListsTheProjectFilesOfEachGroupsOwnFolder) {
  const auto bit = [](std::string_view name) { return project_file_bit(EntryKind::RegularFile, name); };
  FolderMap folders;
  for (const char* folder : {"/r/api", "/r/web", "/r/web/sub"}) folders[folder].push_back(file_in(folder, ".env"));
  const ProjectFileMap project_files = {
      {"/r/api", static_cast<ProjectFileSet>(bit("go.mod") | bit("compose.yaml"))},
      {"/r/web/sub", bit("package.json")},
      {"/r/tools", bit("setup.py")},  // no env files: no group
  };
  // Only an exact folder match counts: "/r/web" stays empty although its subfolder has a
  // package.json, and "/r/tools" does not create a group.
  const auto groups = build_groups(std::move(folders), project_files, "/r");
  ASSERT_EQ(names_of(groups), (std::vector<std::string>{"api@/r/api", "web@/r/web", "web/sub@/r/web/sub"}));
  EXPECT_EQ(groups[0].project_files, (std::vector<std::string>{"go.mod", "compose.yaml"}));
  EXPECT_TRUE(groups[1].project_files.empty());
  EXPECT_EQ(groups[2].project_files, std::vector<std::string>{"package.json"});
}

}  // namespace
}  // namespace tessary
