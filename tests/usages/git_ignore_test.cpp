// The usage walk's reading of .gitignore files, against git itself: a table
// of patterns over a tree, each file's fate compared with what
// `git check-ignore` says of it in a repository holding the same tree.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/temp_tree.h"
#include "usages/git_ignore.h"
#include "usages/usage_walk.h"

namespace tessary {
namespace {

using test_support::TempTree;

// Returns what the command wrote to standard output, or an empty string if it could not be
// started. The exit status is dropped, so callers must judge by the text.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

std::set<std::string> lines_of(const std::string& text) {
  std::set<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // On a last line without a newline, end is npos and substr takes the rest: "a\nb" gives "a"
    // and "b". The break must follow, since npos + 1 wraps to 0 and the loop would start over.
    out.insert(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Files of the tree that the usage walk read: each file reads a variable,
// so the files with places are the files read.
std::set<std::string> walked_files(const std::string& root) {
  // Counter and expected number are both 0, so nothing stops the walk.
  std::atomic<std::uint64_t> generation{0};
  const auto report = collect_usages(root, {}, UsageStop{generation, 0});
  EXPECT_TRUE(report.has_value());
  if (!report) return {};
  return {report->files.begin(), report->files.end()};
}

TEST(GitIgnore, TheWalkLeavesOutExactlyWhatGitIgnores) {
  TempTree tree;
  tree.file(".gitignore",
            "# a comment, then a blank line\n"
            "\n"
            "\\#hash.js\n"
            "\\!bang.js\n"
            "/anchored.js\n"
            "build-out/\n"
            "*.gen.js\n"
            "!keep.gen.js\n"
            "logs/**\n"
            "!logs/important.js\n"
            "doc/**/secret.js\n"
            "**/cache/*.js\n"
            "star/*/mid.js\n"
            "/abs/**/z.js\n"
            "a?c.js\n"
            "[xy]z.js\n"
            "n[!0-9].js\n"
            "m[^a-c].js\n"
            "file[[:digit:]].js\n"
            "dash[a-c-].js\n"
            "trailing.js   \n"
            "dir\\ \n"
            "ignored-dir/\n"
            "!ignored-dir/keep.js\n"
            "case.js\n"
            "**/nested/**\n"
            "lit\\*.js\n"
            "sub/x/*.gen2.js\n"
            "from-top.js\n");
  // Rules here reach no higher than sub: "/only-here.js" leaves the top one and sub/x/only-here.js
  // alone, and the first line takes back a file that "*.gen.js" above ignores.
  tree.file("sub/.gitignore",
            "!important.gen.js\n"
            "/only-here.js\n"
            "deep/\n"
            "*.py\n"
            "!keep.py\n");
  // The deeper file has the last word: b.py is read here although sub ignores "*.py".
  tree.file("sub/inner/.gitignore", "!*.py\nskip.js\n");
  const std::vector<std::string> files{
      "plain.js", "#hash.js", "!bang.js", "anchored.js", "x/anchored.js", "build-out/a.js", "x/build-out/b.js",
      "a.gen.js", "keep.gen.js", "x/y.gen.js", "logs/a.js", "logs/deep/b.js", "logs/important.js",
      "doc/secret.js", "doc/a/secret.js", "doc/a/b/secret.js", "doc/other.js", "cache/a.js", "q/cache/b.js",
      "q/cache/d/c.js", "star/a/mid.js", "star/a/b/mid.js", "abs/z.js", "abs/a/b/z.js", "abc.js", "abbc.js",
      "xz.js", "yz.js", "zz.js", "na.js", "n1.js", "md.js", "mb.js", "file1.js", "filea.js", "dash-.js",
      "dashb.js", "dashd.js", "trailing.js", "dir /a.js", "ignored-dir/keep.js", "Case.js", "case.js",
      "a/nested/b/c.js", "nested.js", "lit*.js", "litx.js", "sub/important.gen.js", "sub/only-here.js",
      "only-here.js", "sub/x/only-here.js", "sub/deep/a.js", "deep/a.js", "sub/a.py", "sub/keep.py", "a.py",
      "sub/inner/b.py", "sub/inner/skip.js", "skip.js", "sub/x/a.gen2.js", "sub/x/y/a.gen2.js", "sub/from-top.js",
  };
  std::string list;
  for (const std::string& file : files) {
    tree.file(file, file.ends_with(".py") ? "os.getenv('X')\n" : "process.env.X\n");
    list += file + "\n";
  }
  ASSERT_EQ(::system(("git -C '" + tree.root() + "' init -q").c_str()), 0);
  tree.file("paths.txt", list);
  // Prints the ignored paths, one a line. Nothing has been added to the index, which matters
  // because check-ignore passes over tracked files. Git also quotes names with backslashes, quotes
  // or non-ASCII bytes, so a sample name of that kind would not match its own line.
  const std::set<std::string> ignored =
      lines_of(run("git -C '" + tree.root() + "' check-ignore --stdin < '" + tree.path("paths.txt") + "'"));
  // If git failed, its empty output would otherwise read as "nothing is ignored".
  ASSERT_FALSE(ignored.empty());
  std::set<std::string> expected;
  for (const std::string& file : files) {
    if (!ignored.contains(file)) expected.insert(file);
  }
  EXPECT_EQ(walked_files(tree.root()), expected);

  // A project below the repository's top: the .gitignore files above it
  // apply as well.
  std::set<std::string> expected_below;
  for (const std::string& file : expected) {
    // Reported paths are relative to the walked folder, so sub/keep.py is expected as keep.py.
    if (file.starts_with("sub/")) expected_below.insert(file.substr(4));
  }
  ASSERT_FALSE(expected_below.empty());
  EXPECT_EQ(walked_files(tree.path("sub")), expected_below);
}

TEST(GitIgnore, WildmatchEdges) {
  struct Case {
    const char* glob;
    const char* text;
    bool match;
  };
  for (const Case& c : std::vector<Case>{
           {"*", "a/b", false},           {"**", "a/b", true},           {"a/**/b", "a/b", true},
           {"a/**/b", "a/x/y/b", true},   {"a**b", "a/b", false},        {"a**b", "axb", true},
           {"[a-", "a", false},           {"[]]", "]", true},            {"[!]]", "a", true},
           {"\\*", "*", true},            {"\\*", "x", false},           {"[[:alpha:]x]", "x", true},
           {"[[:bogus:]]", "b", false},   {"?", "/", false},             {"*.js", ".js", true},
       }) {
    EXPECT_EQ(wildmatch(c.glob, c.text), c.match) << c.glob << " vs " << c.text;
  }
}

}  // namespace
}  // namespace tessary
