#include "guard/path_id.h"

#include "digest/sha256.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(HashPath, IsLowercaseHexSha256OfThePathsBytes) {
  EXPECT_EQ(hash_path(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hash_path("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Names that show as the same text (U+FFFD for what is not UTF-8) are
  // still different files with different identifiers.
  EXPECT_NE(hash_path("/p/\xFF.env"), hash_path("/p/\xEF\xBF\xBD.env"));
  EXPECT_NE(hash_path("/p/\xFF.env"), hash_path("/p/\xFE.env"));
  EXPECT_EQ(hash_path("/p/\xFF.env"), sha256_hex("/p/\xFF.env"));
  // Two spellings of one file are two identifiers.
  EXPECT_NE(hash_path("/p/app/.env"), hash_path("/p/app/../app/.env"));
  EXPECT_EQ(hash_path("/p/app/.env"), hash_path("/p/app/.env"));
}

}  // namespace
}  // namespace tessary
