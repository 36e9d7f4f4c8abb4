/*
 * Notes folders, some of them repeatedly, and checks that repeats add nothing while the count runs
 * past the kListed cap.
 */
#include "scanner/skipped_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessary {
namespace {

TEST(SkippedFolders, CountsEachFolderOnceAndListsTheFirstTwentyAsText) {
  SkippedFolders skipped;
  skipped.note("/r/\xFFodd");
  skipped.note("/r/\xFFodd");
  // The byte FF is not valid UTF-8, so the listed text carries U+FFFD (EF BF BD) in its place.
  std::vector<std::string> expected{"/r/\xEF\xBF\xBDodd"};
  for (int i = 0; i < 30; ++i) {
    const std::string folder = "/r/f" + std::to_string(i);
    skipped.note(folder);
    skipped.note(folder);
    if (expected.size() < SkippedFolders::kListed) expected.push_back(folder);
  }
  skipped.note("/r/\xFFodd");
  // The odd name plus f0 to f29 make 31.
  EXPECT_EQ(skipped.count(), 31u);
  EXPECT_EQ(skipped.listed(), expected);
  EXPECT_EQ(skipped.take_listed(), expected);
}

}  // namespace
}  // namespace tessary
