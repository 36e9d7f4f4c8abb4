// read_project_files: the manifests of a project folder and of each folder
// above it up to the scanned one, nothing outside the scan, nothing through
// a link, and each file's failure as a value beside the others' texts.

#include "projectfiles/read_project_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "guard/fixture.h"

namespace tessary {
namespace {

using test::register_scan;
using test::TempTree;

// One manifest with the folder it came from. Check failed before error: Other is also the value
// for a file that was read.
struct Found {
  std::string folder;
  std::string name;
  std::string text;
  AppError::Reason error = AppError::Reason::Other;
  bool failed = false;
};

// Keeps the order of folders and files. A folder without manifests leaves no row, so the number of
// folders has to be checked on the input, not on this result.
std::vector<Found> flatten(const std::vector<ManifestFolder>& folders) {
  std::vector<Found> out;
  for (const auto& folder : folders) {
    for (const auto& file : folder.files) {
      // A failed read becomes an empty text, which alone would look like an empty file; failed
      // tells them apart.
      out.push_back({folder.path, file.name, file.text.value_or(""), file.text ? AppError::Reason::Other : file.text.error().reason,
                     !file.text.has_value()});
    }
  }
  return out;
}

TEST(ReadProjectFiles, ListsEachFolderUpToTheScannedOneNearestFirst) {
  TempTree tree;
  tree.file("package.json", R"({"devDependencies":{"next":"1"}})");
  tree.file("apps/web/package.json", R"({"name":"web"})");
  tree.file("apps/web/compose.yaml", "services: {}\n");
  tree.file("apps/web/.env", "A=1\n");
  tree.file("apps/README.md", "not a manifest\n");
  AppState state;
  // The scan has to be registered first, since without one the read is refused with
  // InvalidRootPath.
  register_scan(state, tree.root(), {tree.path("apps/web/.env")});

  auto folders = read_project_files(state, tree.path("apps/web"));
  ASSERT_TRUE(folders.has_value());
  // "apps" holds only a README, yet it is listed, with no files, between the project folder and
  // the scanned one.
  ASSERT_EQ(folders->size(), 3u);
  EXPECT_EQ((*folders)[0].path, tree.path("apps/web"));
  EXPECT_EQ((*folders)[1].path, tree.path("apps"));
  EXPECT_EQ((*folders)[2].path, tree.root());
  const auto found = flatten(*folders);
  ASSERT_EQ(found.size(), 3u);
  // The order within a folder is not alphabetical: package.json comes before compose.yaml.
  EXPECT_EQ(found[0].name, "package.json");
  EXPECT_EQ(found[0].text, R"({"name":"web"})");
  EXPECT_EQ(found[1].name, "compose.yaml");
  EXPECT_EQ(found[2].folder, tree.root());
  EXPECT_EQ(found[2].text, R"({"devDependencies":{"next":"1"}})");

  const auto json = json_text(manifest_folders_json(*folders));
  // The manifest travels as a JSON string, not as a nested object, so its own quotes are escaped.
  // The fragment stops before the closing bracket because compose.yaml follows in the same array.
  EXPECT_NE(json.find(R"("files":[{"name":"package.json","text":"{\"name\":\"web\"}"})"), std::string::npos) << json;
}

TEST(ReadProjectFiles, RefusesWhatIsOutsideTheScanOrBeforeAny) {
  TempTree tree;
  tree.file("inner/.env", "A=1\n");
  AppState state;
  EXPECT_EQ(read_project_files(state, tree.path("inner")).error().kind, AppError::Kind::InvalidRootPath);
  register_scan(state, tree.path("inner"), {tree.path("inner/.env")});
  EXPECT_EQ(read_project_files(state, tree.root()).error().kind, AppError::Kind::PathNotAllowed);
  // As text this path starts with the scanned folder, but it leads to its parent; a plain prefix
  // comparison would let it through.
  EXPECT_EQ(read_project_files(state, tree.path("inner/..")).error().kind, AppError::Kind::PathNotAllowed);
  // Inside the scan, a missing folder is reported as NotFound rather than as a path that is not
  // allowed.
  const auto missing = read_project_files(state, tree.path("inner/gone"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, AppError::Kind::IoError);
  EXPECT_EQ(missing.error().reason, AppError::Reason::NotFound);
}

TEST(ReadProjectFiles, FollowsNoLinkAndSaysWhyAFileIsNotRead) {
  TempTree tree;
  tree.file("outside/package.json", R"({"secret":true})");
  tree.file("scan/app/.env", "A=1\n");
  // One byte over the limit, the smallest size that must be refused.
  tree.file("scan/app/Gemfile", std::string(kMaxManifestSize + 1, 'x'));
  // The byte 0xFF never occurs in valid UTF-8, so this text cannot be passed on as it is.
  tree.file("scan/app/go.mod", "module \xff\n");
  tree.dir("scan/app/composer.json");
  // The target is a readable regular file, so NotRegularFile below shows that the link itself was
  // judged, not what it points to.
  std::filesystem::create_symlink(tree.path("outside/package.json"), tree.path("scan/app/package.json"));
  std::filesystem::create_directory_symlink(tree.path("scan/app"), tree.path("scan/linked"));
  AppState state;
  register_scan(state, tree.path("scan"), {tree.path("scan/app/.env")});

  auto folders = read_project_files(state, tree.path("scan/app"));
  ASSERT_TRUE(folders.has_value());
  const auto found = flatten(*folders);
  // Each unreadable manifest keeps its own row, so one failure neither hides the others nor fails
  // the call. The scanned folder above adds none.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].name, "package.json");
  EXPECT_TRUE(found[0].failed);
  EXPECT_EQ(found[0].error, AppError::Reason::NotRegularFile);
  EXPECT_EQ(found[1].name, "composer.json");
  EXPECT_EQ(found[1].error, AppError::Reason::NotRegularFile);
  EXPECT_EQ(found[2].name, "Gemfile");
  EXPECT_EQ(found[2].error, AppError::Reason::TooLarge);
  EXPECT_EQ(found[3].name, "go.mod");
  EXPECT_TRUE(found[3].failed);
  // A failure carries no partial content, neither the start of the oversized file nor the text
  // behind the link.
  for (const auto& file : found) EXPECT_EQ(file.text, "");

  // A folder reached through a link resolves to the real one, which is read.
  auto linked = read_project_files(state, tree.path("scan/linked"));
  ASSERT_TRUE(linked.has_value());
  EXPECT_EQ(linked->front().path, tree.path("scan/app"));
}

}  // namespace
}  // namespace tessary
