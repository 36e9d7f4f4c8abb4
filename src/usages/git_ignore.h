#pragma once
// git's ignore rules, as a .gitignore file states them, for a walk that
// decides entry by entry. Matching follows git's own (its wildmatch with
// path-name semantics): `*`, `?` and classes never match a '/', `**` matches
// across folders only as a whole component (leading "**/", trailing "/**",
// inner "/**/"), `[...]` takes ranges, `!` or `^` negation and [:class:]
// names, a backslash makes the next character literal. A pattern holding a
// slash other than a trailing one is anchored to its file's folder, any
// other is matched against the entry's own name at every depth; a trailing
// slash limits it to folders; a leading `!` re-includes. Comparison is byte
// for byte (core.ignoreCase off).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class GitIgnoreFile {
 public:
  // The patterns of one .gitignore file's text.
  static GitIgnoreFile parse(std::string_view text);

  enum class Verdict { None, Ignored, Included };
  // The verdict of the last pattern matching `relative` (the entry's path
  // relative to the .gitignore's own folder, '/'-separated, no leading
  // slash; `name` is its last component), or None when none matches.
  Verdict decide(std::string_view relative, std::string_view name, bool is_dir) const;

  bool empty() const { return patterns_.empty(); }

 private:
  struct Pattern {
    std::string glob;          // without '!', the leading '/' and the trailing '/'
    bool negated = false;
    bool dir_only = false;
    bool anchored = false;     // matched against the relative path, else the name
    bool literal = false;      // no wildcard: compared as bytes
  };
  std::vector<Pattern> patterns_;
};

// git's wildmatch with path-name semantics: true when `glob` matches all of
// `text`.
bool wildmatch(std::string_view glob, std::string_view text);

// The ignore files met on the way down a walk: each with the depth of its
// folder and that folder's path relative to the walk's root.
class IgnoreStack {
 public:
  // Drops the files of folders that `depth` (of the entry about to be
  // decided) has left: those at that depth or deeper.
  void leave_to(std::size_t depth);
  // `folder_rel`: the folder's path relative to the root ("" for the root).
  void push(std::size_t folder_depth, std::string folder_rel, GitIgnoreFile file);
  // The file of a folder above the root (in the same repository), which
  // applies to every entry of the walk: `root_from_folder` is the root's
  // path relative to that folder. Pushed before anything else, outermost
  // first.
  void push_above(std::string root_from_folder, GitIgnoreFile file);
  // Whether the entry at `rel` (relative to the root), `name` its last
  // component, is ignored: the deepest file with a verdict decides, and in
  // it the last matching pattern.
  bool ignored(std::string_view rel, std::string_view name, bool is_dir) const;

 private:
  struct Level {
    std::size_t depth;
    std::string folder;  // relative to the root, "" or ending in '/'
    GitIgnoreFile file;
    std::string above;   // for a file above the root: the root relative to its folder, ending in '/'

  };
  std::vector<Level> levels_;
};

}  // namespace tessary
