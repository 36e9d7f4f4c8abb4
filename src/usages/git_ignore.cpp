/*
 * Decides whether a walked entry is ignored. GitIgnoreFile::parse turns each usable line into a
 * pattern with flags, and decide tests them from last to first, comparing literal patterns as
 * bytes and giving the rest to wildmatch. IgnoreStack holds the parsed files of the folders on the
 * current path, outermost first, and asks the deepest one first. A walk therefore has to call
 * leave_to before it pushes or asks at a shallower depth, or levels of folders it has left stay on
 * the stack.
 */
#include "usages/git_ignore.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace tessary {
namespace {

// The outcomes of one step of the match, as git's wildmatch has them: no
// match here; no match for any position of an enclosing '*' (the text ran
// out); no match for an enclosing '*' that cannot cross a '/' either.
enum Result { kMatch, kNoMatch, kAbortAll, kAbortToStarStar };

// Takes an unsigned char because the <cctype> functions are undefined for negative values other
// than EOF, which a plain char holding a UTF-8 byte could be.
bool in_class(std::string_view name, unsigned char c) {
  if (name == "alnum") return std::isalnum(c);
  if (name == "alpha") return std::isalpha(c);
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "cntrl") return std::iscntrl(c);
  if (name == "digit") return std::isdigit(c);
  if (name == "graph") return std::isgraph(c);
  if (name == "lower") return std::islower(c);
  if (name == "print") return std::isprint(c);
  if (name == "punct") return std::ispunct(c);
  if (name == "space") return std::isspace(c);
  if (name == "upper") return std::isupper(c);
  return std::isxdigit(c);  // "xdigit": the caller checked the name
}

bool known_class(std::string_view name) {
  for (const char* known : {"alnum", "alpha", "blank", "cntrl", "digit", "graph", "lower", "print", "punct", "space",
                            "upper", "xdigit"}) {
    if (name == known) return true;
  }
  return false;
}

// Characters with a meaning of their own in a glob. Any other character after a '*' can be
// searched for directly in the text.
bool glob_special(unsigned char c) { return c == '*' || c == '?' || c == '[' || c == '\\'; }

// Both texts are read past their ends as NUL, as the C original reads its
// strings; neither holds a NUL of its own (paths cannot).
struct Matcher {
  std::string_view glob;
  std::string_view text;

  unsigned char g(std::size_t i) const { return i < glob.size() ? static_cast<unsigned char>(glob[i]) : 0; }
  unsigned char t(std::size_t i) const { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; }
  bool slash_from(std::size_t i) const { return i < text.size() && text.find('/', i) != std::string_view::npos; }

  // Matches glob from p against text from x. Everything but '*' consumes one text character per
  // round; a '*' calls match again for each position at which the rest of the glob might begin.
  Result match(std::size_t p, std::size_t x) const {
    for (; g(p) != 0; ++x, ++p) {
      unsigned char p_ch = g(p);
      unsigned char t_ch = t(x);
      // Only a '*' can match an empty rest, so any other glob character fails here, and a longer
      // '*' further out would leave even less text.
      if (t_ch == 0 && p_ch != '*') return kAbortAll;
      switch (p_ch) {
        case '\\':
          p_ch = g(++p);
          if (t_ch != p_ch) return kNoMatch;
          continue;
        default:
          if (t_ch != p_ch) return kNoMatch;
          continue;
        case '?':
          if (t_ch == '/') return kNoMatch;
          continue;
        case '*': {
          bool match_slash = false;
          if (g(++p) == '*') {
            const bool at_start = p < 2 || g(p - 2) == '/';
            while (g(++p) == '*') {
            }
            if (at_start && (g(p) == 0 || g(p) == '/' || (g(p) == '\\' && g(p + 1) == '/'))) {
              // "**/" may match no folder at all: try the rest right here.
              if (g(p) == '/' && match(p + 1, x) == kMatch) return kMatch;
              match_slash = true;
            }
          }
          if (g(p) == 0) {
            // A trailing "**" matches everything, a trailing '*' the rest of
            // one component.
            if (!match_slash && slash_from(x)) return kNoMatch;
            return kMatch;
          }
          if (!match_slash && g(p) == '/') {
            // One '*' before a slash: the rest of this component.
            const std::size_t slash = text.find('/', x);
            if (slash == std::string_view::npos) return kNoMatch;
            x = slash;
            break;  // the loop consumes the slash
          }
          // The '*' takes in one more character per round while the rest of the glob is tried at
          // x. For "*.log" on "a.log" the skip stops at x = 1, where ".log" matches what is left.
          for (;;) {
            if (t_ch == 0) break;
            if (!glob_special(g(p))) {
              // Skip straight to the next place the literal after '*' occurs.
              const unsigned char want = g(p);
              while ((t_ch = t(x)) != 0 && (match_slash || t_ch != '/')) {
                if (t_ch == want) break;
                ++x;
              }
              if (t_ch != want) return kNoMatch;
            }
            const Result r = match(p, x);
            // Any result but kNoMatch settles the search, except that a "**" carries on after
            // kAbortToStarStar: that only says an inner '*' was stopped by a slash, which "**" may
            // cross.
            if (r != kNoMatch) {
              if (!match_slash || r != kAbortToStarStar) return r;
            } else if (!match_slash && t_ch == '/') {
              return kAbortToStarStar;
            }
            t_ch = t(++x);
          }
          return kAbortAll;
        }
        case '[': {
          p_ch = g(++p);
          if (p_ch == '^') p_ch = '!';
          const bool negated = p_ch == '!';
          if (negated) p_ch = g(++p);
          unsigned char prev_ch = 0;
          bool matched = false;
          // The end test comes after the first round, so a ']' directly after '[' or '[!' is a
          // member of the set: "[]a]" matches ']' or 'a'.
          do {
            if (p_ch == 0) return kAbortAll;
            if (p_ch == '\\') {
              p_ch = g(++p);
              if (p_ch == 0) return kAbortAll;
              if (t_ch == p_ch) matched = true;
            } else if (p_ch == '-' && prev_ch != 0 && g(p + 1) != 0 && g(p + 1) != ']') {
              // A range from prev_ch to the next character: in "[a-c]" the text 'b' lies between
              // 'a' and 'c'. A '-' that comes first or last in the set fails the test above and
              // stands for itself.
              p_ch = g(++p);
              if (p_ch == '\\') {
                p_ch = g(++p);
                if (p_ch == 0) return kAbortAll;
              }
              if (t_ch <= p_ch && t_ch >= prev_ch) matched = true;
              p_ch = 0;  // so that prev_ch becomes 0: no range may follow on
            } else if (p_ch == '[' && g(p + 1) == ':') {
              const std::size_t start = p + 2;
              p = start;
              while ((p_ch = g(p)) != 0 && p_ch != ']') ++p;
              if (p_ch == 0) return kAbortAll;
              // The ']' must follow a ':' other than the opening one, so p == start is refused.
              // For "[[:digit:]]" the name runs from start up to that closing ':', giving "digit".
              if (p < start + 1 || g(p - 1) != ':') {
                // No ":]": a plain '[' in the set.
                p = start - 2;
                p_ch = '[';
                if (t_ch == p_ch) matched = true;
                continue;
              }
              const std::string_view name = glob.substr(start, p - 1 - start);
              if (!known_class(name)) return kAbortAll;
              if (in_class(name, t_ch)) matched = true;
              p_ch = 0;
            } else if (t_ch == p_ch) {
              matched = true;
            }
          } while (prev_ch = p_ch, (p_ch = g(++p)) != ']');
          // The slash test comes on top of the set's result, so even a negated set such as "[!a]"
          // cannot match a '/'.
          if (matched == negated || t_ch == '/') return kNoMatch;
          continue;
        }
      }
    }
    // The glob is used up; text left over means that it matched only a prefix.
    return x < text.size() ? kNoMatch : kMatch;
  }
};

// git drops trailing spaces unless a backslash escapes them.
std::string_view trim_trailing_spaces(std::string_view line) {
  // Start of the current run of unescaped spaces, reset by any other character. An escaped space
  // counts as such a character: of two spaces after a backslash, the first stays and the second is
  // cut.
  std::size_t last_space = std::string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    switch (line[i]) {
      case ' ':
        if (last_space == std::string_view::npos) last_space = i;
        break;
      case '\\':
        if (++i == line.size()) return line;
        [[fallthrough]];
      default:
        last_space = std::string_view::npos;
    }
  }
  return last_space == std::string_view::npos ? line : line.substr(0, last_space);
}

}  // namespace

bool wildmatch(std::string_view glob, std::string_view text) { return Matcher{glob, text}.match(0, 0) == kMatch; }

GitIgnoreFile GitIgnoreFile::parse(std::string_view text) {
  GitIgnoreFile file;
  // A UTF-8 byte order mark would otherwise become part of the first pattern.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline has end == npos, where end + 1 would wrap to 0 and the loop
    // would never advance.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    line = trim_trailing_spaces(line);
    Pattern pattern;
    if (line.starts_with('!')) {
      pattern.negated = true;
      line.remove_prefix(1);
    }
    if (line.ends_with('/')) {
      pattern.dir_only = true;
      line.remove_suffix(1);
    }
    if (line.empty()) continue;
    // Tested after the trailing slash is gone but before the leading one is: "build/" stays
    // unanchored, while "/build" and "src/build" are anchored.
    pattern.anchored = line.find('/') != std::string_view::npos;
    if (line.starts_with('/')) line.remove_prefix(1);
    // A backslash counts as a wildcard here because only wildmatch removes the escape; a byte
    // comparison would keep it.
    pattern.literal = line.find_first_of("*?[\\") == std::string_view::npos;
    pattern.glob = std::string(line);
    file.patterns_.push_back(std::move(pattern));
  }
  return file;
}

GitIgnoreFile::Verdict GitIgnoreFile::decide(std::string_view relative, std::string_view name, bool is_dir) const {
  // Walking backwards makes the first hit the last matching line, so "!keep.log" after "*.log"
  // re-includes keep.log.
  for (auto it = patterns_.rbegin(); it != patterns_.rend(); ++it) {
    const Pattern& p = *it;
    if (p.dir_only && !is_dir) continue;
    const std::string_view subject = p.anchored ? relative : name;
    const bool hit = p.literal ? subject == p.glob : wildmatch(p.glob, subject);
    if (hit) return p.negated ? Verdict::Included : Verdict::Ignored;
  }
  return Verdict::None;
}

// Popping from the back suffices only while levels are pushed in order of rising depth. Files from
// above the root have depth 0, so a call with 0 would drop them too.
void IgnoreStack::leave_to(std::size_t depth) {
  while (!levels_.empty() && levels_.back().depth >= depth) levels_.pop_back();
}

void IgnoreStack::push(std::size_t folder_depth, std::string folder_rel, GitIgnoreFile file) {
  // The closing slash keeps the prefix test in ignored() to whole components: "src/" does not take
  // "src2/a" for an entry of src.
  if (!folder_rel.empty() && !folder_rel.ends_with('/')) folder_rel.push_back('/');
  levels_.push_back(Level{folder_depth, std::move(folder_rel), std::move(file), {}});
}

void IgnoreStack::push_above(std::string root_from_folder, GitIgnoreFile file) {
  if (!root_from_folder.ends_with('/')) root_from_folder.push_back('/');
  levels_.push_back(Level{0, {}, std::move(file), std::move(root_from_folder)});
}

bool IgnoreStack::ignored(std::string_view rel, std::string_view name, bool is_dir) const {
  for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) {
    if (!rel.starts_with(it->folder)) continue;
    // Each file sees the path from its own folder. For rel "src/a.log", a file in "src/" gets
    // "a.log", while one above the root with above "app/" gets "app/src/a.log".
    const auto verdict = it->above.empty() ? it->file.decide(rel.substr(it->folder.size()), name, is_dir)
                                           : it->file.decide(it->above + std::string(rel), name, is_dir);
    if (verdict != GitIgnoreFile::Verdict::None) return verdict == GitIgnoreFile::Verdict::Ignored;
  }
  return false;
}

}  // namespace tessary
