/*
 * Checks two predicates on directory entry names: is_env_file_name, which picks the env files, and
 * is_ignored_dir, which picks the folders to prune. Both get exact matches and near misses, so a
 * comparison that became looser or ignored case would fail here.
 */
#include "scanner/env_name.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary {
namespace {

TEST(IsEnvFileName, MatchesDotEnvAndDotEnvDotSomething) {
  // At least one byte must follow ".env.", so ".env.." matches and ".env." does not. A newline
  // rules a name out wherever it stands, while "\r" and "\xFF" are accepted. The explicit length 7
  // keeps the NUL inside the last name.
  const struct {
    std::string name;
    bool matches;
  } cases[] = {
      {".env", true},          {".env.local", true},     {".env.production", true},
      {".env..x", true},       {".env..", true},         {".env.\r", true},
      {".env.\xFF", true},     {".env.caf\xC3\xA9", true},
      {".env.", false},        {".envrc", false},        {"env", false},
      {".ENV", false},         {"x.env", false},         {".env-local", false},
      {"", false},             {".en", false},           {" .env", false},
      {".env\n", false},       {".env.\n", false},       {".env.a\nb", false},
      {".env.local\n", false}, {std::string(".env\0.x", 7), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_env_file_name(c.name), c.matches) << '"' << c.name << '"';
}

TEST(IsIgnoredDir, OnlyFoldersWithExactlyTheEightNames) {
  for (const char* name : {".git", "dist", "build", ".next", "target", ".turbo", ".cache", "node_modules"}) {
    EXPECT_TRUE(is_ignored_dir(EntryKind::Directory, name)) << name;
    // A file or a link with such a name is an ordinary entry.
    EXPECT_FALSE(is_ignored_dir(EntryKind::RegularFile, name)) << name;
    EXPECT_FALSE(is_ignored_dir(EntryKind::Symlink, name)) << name;
  }
  for (const char* name : {"Build", ".GIT", ".github", "node_modules ", "dist2", "targe", ".cache\xFF", "src"}) {
    EXPECT_FALSE(is_ignored_dir(EntryKind::Directory, name)) << name;
  }
}

}  // namespace
}  // namespace tessary
