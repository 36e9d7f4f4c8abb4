/*
 * Finds the places where source text reads environment variables, by looking at the characters
 * around known identifiers rather than parsing the language; comments and strings are searched
 * like code. language_of picks the language from the file name, and find_variable_reads runs the
 * scan for it. For most languages identifiers() finds whole identifiers and passes their bounds to
 * a handler, which checks the surroundings through Text and records names through Finder. Compose
 * files, Dockerfiles and shell scripts go through dollar_references instead. The results of one
 * call end up sorted by offset, without duplicates.
 */
#include "usages/usage_patterns.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tessary {
namespace {

// ASCII only: a '$' or any byte of a multi-byte character ends an identifier.
bool ident_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool name_start(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only s is folded to lower case, so suffix must be given in lower case.
bool ends_with_ci(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  const std::string_view tail = s.substr(s.size() - suffix.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(tail[i]);
    const unsigned char b = static_cast<unsigned char>(suffix[i]);
    if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != b) return false;
  }
  return true;
}

// The parsing around one identifier: positions past the end read as NUL.
class Text {
 public:
  explicit Text(std::string_view text) : s_(text) {}
  // The NUL past the end is neither a blank nor an identifier character, so callers can look ahead
  // without bounds checks and their loops stop there.
  unsigned char at(std::size_t i) const { return i < s_.size() ? static_cast<unsigned char>(s_[i]) : 0; }
  std::size_t size() const { return s_.size(); }
  std::string_view view(std::size_t from, std::size_t to) const { return s_.substr(from, to - from); }

  std::size_t skip_blanks(std::size_t i) const {
    while (i < s_.size() && blank(at(i))) ++i;
    return i;
  }
  // `token` at i after blanks: the position past it, or npos.
  std::size_t expect(std::size_t i, std::string_view token) const {
    // An npos position passes through: skip_blanks leaves it alone, the clamp makes the substring
    // empty, and no token matches. Calls can therefore be chained without a test in between.
    i = skip_blanks(i);
    return s_.substr(std::min(i, s_.size())).starts_with(token) ? i + token.size() : npos;
  }
  // A variable name at i: its end, or npos. The name must end there, not
  // run on into more identifier characters.
  std::size_t name_end(std::size_t i) const {
    // A digit cannot start a name, so "$1" or "2ND" gives npos. The end returned is the first
    // position that is not an identifier character.
    if (!name_start(at(i))) return npos;
    std::size_t j = i + 1;
    while (ident_char(at(j))) ++j;
    return j;
  }
  // Text before `end` (blanks skipped) ends with `token` standing on its
  // own (no identifier character right before it): where it starts, or npos.
  std::size_t before(std::size_t end, std::string_view token, bool skip = true) const {
    if (skip) {
      while (end > 0 && blank(at(end - 1))) --end;
    }
    if (end < token.size() || s_.substr(end - token.size(), token.size()) != token) return npos;
    const std::size_t start = end - token.size();
    // Keeps a token from matching the tail of a longer identifier: "process" is refused in
    // "subprocess.env". A token that starts with punctuation needs no such boundary.
    if (start > 0 && ident_char(at(start - 1)) && ident_char(static_cast<unsigned char>(token.front()))) return npos;
    return start;
  }

  static constexpr std::size_t npos = std::string_view::npos;

 private:
  std::string_view s_;
};

struct Finder {
  Text t;
  std::vector<VariableRead>& out;

  void add(std::size_t start, std::size_t end) { out.push_back({start, t.view(start, end)}); }

  // A string literal at i (after blanks) in one of `quotes`, holding exactly
  // a variable name: records it and gives the position past the literal.
  std::size_t string_name(std::size_t i, std::string_view quotes) {
    // Lets callers pass on the result of a failed expect() unchecked.
    if (i == Text::npos) return Text::npos;
    i = t.skip_blanks(i);
    const unsigned char quote = t.at(i);
    if (quote == 0 || quotes.find(static_cast<char>(quote)) == std::string_view::npos) return Text::npos;
    const std::size_t end = t.name_end(i + 1);
    // The closing quote must come directly after the name. "PORT" is recorded, but "PORT-1" is
    // not, nor is a template literal with a placeholder, since '$' cannot start a name.
    if (end == Text::npos || t.at(end) != quote) return Text::npos;
    add(i + 1, end);
    return end + 1;
  }
  // `open` then a string literal: a call's first argument, or an index.
  void call(std::size_t i, std::string_view open, std::string_view quotes) { string_name(t.expect(i, open), quotes); }
  // ".NAME" right after the identifier: a member access.
  void member(std::size_t i) {
    // Blanks are skipped on both sides of the dot, so a member written on the next line is still
    // found.
    std::size_t j = t.expect(i, "?.");
    if (j == Text::npos) j = t.expect(i, ".");
    if (j == Text::npos) return;
    j = t.skip_blanks(j);
    const std::size_t end = t.name_end(j);
    if (end != Text::npos) add(j, end);
  }
};

// ---- JavaScript and TypeScript ---------------------------------------------

// `const { A, B: b, C = 1, ...rest } = <object>`, the object's text starting
// at `object_start`: the names taken out of it.
void js_destructuring(Finder& f, std::size_t object_start) {
  // Works backwards from the object. For `const { A, B: b } = process.env` it steps over the
  // blanks to '=', then to '}', then to the matching '{', and only then reads the bindings
  // forwards.
  const Text& t = f.t;
  std::size_t i = object_start;
  while (i > 0 && blank(t.at(i - 1))) --i;
  if (i == 0 || t.at(i - 1) != '=') return;
  --i;
  // Leaves out comparisons and compound assignments such as "==", "<=" and "+=", whose last
  // character is also '='.
  if (i > 0 && std::strchr("=!<>+-*/%&|^?", t.at(i - 1)) != nullptr) return;  // not an assignment
  while (i > 0 && blank(t.at(i - 1))) --i;
  if (i == 0 || t.at(i - 1) != '}') return;
  const std::size_t close = i - 1;
  // The matching '{', not too far back: a binding list is short.
  int depth = 0;
  std::size_t open = Text::npos;
  // Counting down with the test before the decrement lets k reach 0 without the unsigned value
  // wrapping. depth rises at each '}', the closing one included, so it returns to 0 at the
  // matching '{'.
  for (std::size_t k = close + 1; k-- > 0 && close - k < 4096;) {
    if (t.at(k) == '}') ++depth;
    if (t.at(k) == '{' && --depth == 0) {
      open = k;
      break;
    }
  }
  if (open == Text::npos) return;
  std::size_t k = open + 1;
  while (k < close) {
    k = t.skip_blanks(k);
    if (k >= close) break;
    const unsigned char c = t.at(k);
    // A binding starts with the property's name, quoted or bare, so "B: b" records B and not the
    // local b. A "...rest" starts with a dot and records nothing.
    if (c == '"' || c == '\'') {
      f.string_name(k, "\"'");
    } else if (const std::size_t end = t.name_end(k); end != Text::npos && end <= close) {
      f.add(k, end);
    }
    // On to the next binding: past a top-level comma.
    int nest = 0;
    // Commas inside a default value or a nested pattern do not end the binding: in "C = f(1, 2),
    // D" the next one starts at D.
    while (k < close) {
      const unsigned char d = t.at(k);
      if (d == '{' || d == '[' || d == '(') ++nest;
      if (d == '}' || d == ']' || d == ')') --nest;
      if (d == ',' && nest == 0) break;
      ++k;
    }
    ++k;
  }
}

void javascript(Finder& f, std::size_t s, std::size_t e) {
  // The identifier has to be exactly "env" after a dot, so "envelope" or a bare env is passed
  // over.
  if (f.t.view(s, e) != "env" || s == 0 || f.t.at(s - 1) != '.') return;
  const Text& t = f.t;
  const std::size_t dot = s - 1;
  // Deno reads through a method, Deno.env.get("NAME"), so the index and member forms below do not
  // apply to it.
  if (t.before(dot, "Deno", false) != Text::npos) {
    f.call(t.expect(e, ".get"), "(", "\"'`");
    return;
  }
  std::size_t object = t.before(dot, "process", false);
  if (object == Text::npos) object = t.before(dot, "Bun", false);
  if (object == Text::npos) {
    // import.meta.env has two dots to step over: first "meta" before the last one, then "import"
    // before the one in front of meta.
    const std::size_t meta = t.before(dot, "meta", false);
    if (meta != Text::npos && meta > 0 && t.at(meta - 1) == '.') object = t.before(meta - 1, "import", false);
  }
  if (object == Text::npos) return;
  // Destructuring is tried only when neither an index nor a member access follows. Otherwise
  // `const { x } = process.env.CONFIG` would record x instead of CONFIG.
  if (t.expect(e, "[") != Text::npos) {
    f.call(e, "[", "\"'`");
  } else if (t.expect(e, ".") != Text::npos || t.expect(e, "?.") != Text::npos) {
    f.member(e);
  } else {
    js_destructuring(f, object);
  }
}

// ---- Python ----------------------------------------------------------------

void python(Finder& f, std::size_t s, std::size_t e) {
  const std::string_view id = f.t.view(s, e);
  constexpr std::string_view q = "\"'";
  // Both forms can be tried in turn because the text after environ can match only one:
  // environ["NAME"] or environ.get("NAME").
  if (id == "environ") {
    f.call(e, "[", q);
    f.call(f.t.expect(e, ".get"), "(", q);
  } else if (id == "getenv" || id == "config") {
    f.call(e, "(", q);
  } else if (id == "env") {
    // django-environ: env("NAME") and its typed readers, env.str("NAME").
    f.call(e, "(", q);
    // Any method name is accepted, as long as a call with a quoted name as its first argument
    // follows directly.
    std::size_t j = f.t.expect(e, ".");
    if (j == Text::npos) return;
    j = f.t.skip_blanks(j);
    const std::size_t end = f.t.name_end(j);
    if (end != Text::npos) f.call(end, "(", q);
  }
}

// ---- The languages with a few fixed calls -------------------------------------

void go(Finder& f, std::size_t s, std::size_t e) {
  const std::string_view id = f.t.view(s, e);
  // The package prefix is required, so a Getenv of another package is not counted. Backquotes are
  // allowed because Go's raw strings use them.
  if ((id == "Getenv" || id == "LookupEnv") && f.t.before(s, "os.", false) != Text::npos) f.call(e, "(", "\"`");
}

void ruby(Finder& f, std::size_t s, std::size_t e) {
  if (f.t.view(s, e) != "ENV") return;
  f.call(e, "[", "\"'");
  std::size_t j = f.t.expect(e, ".fetch");
  if (j == Text::npos) return;
  // Ruby allows a call without parentheses, so both ENV.fetch("NAME") and ENV.fetch "NAME" are
  // read.
  const std::size_t paren = f.t.expect(j, "(");
  f.string_name(paren != Text::npos ? paren : j, "\"'");
}

void php(Finder& f, std::size_t s, std::size_t e) {
  const std::string_view id = f.t.view(s, e);
  if (id == "getenv" || id == "env") {
    // The dollar separates the two cases: env and getenv count only as functions without it, while
    // _ENV and _SERVER count only as variables with it.
    if (s > 0 && f.t.at(s - 1) == '$') return;  // a variable called $env
    f.call(e, "(", "\"'");
  } else if ((id == "_ENV" || id == "_SERVER") && s > 0 && f.t.at(s - 1) == '$') {
    f.call(e, "[", "\"'");
  }
}

void java_kotlin(Finder& f, std::size_t s, std::size_t e) {
  // Needs "System." right before the name, so a project's own getenv method is left out.
  if (f.t.view(s, e) == "getenv" && f.t.before(s, "System.", false) != Text::npos) f.call(e, "(", "\"");
}

void rust(Finder& f, std::size_t s, std::size_t e) {
  const std::string_view id = f.t.view(s, e);
  constexpr std::string_view q = "\"";
  // Two shapes for env: a path call such as env::var("NAME") or env::var_os("NAME"), and the macro
  // env!("NAME"). dotenvy has only the path call with var, and option_env only the macro.
  if (id == "env" || id == "dotenvy") {
    std::size_t j = f.t.expect(e, "::");
    if (j != Text::npos) {
      j = f.t.skip_blanks(j);
      const std::size_t end = f.t.name_end(j);
      const std::string_view fn = end == Text::npos ? std::string_view() : f.t.view(j, end);
      if (fn == "var" || (id == "env" && fn == "var_os")) f.call(end, "(", q);
    } else if (id == "env") {
      f.call(f.t.expect(e, "!"), "(", q);  // env!("NAME")
    }
  } else if (id == "option_env") {
    f.call(f.t.expect(e, "!"), "(", q);
  }
}

void csharp(Finder& f, std::size_t s, std::size_t e) {
  // The method name alone is enough here; whatever stands in front of it is not checked.
  if (f.t.view(s, e) == "GetEnvironmentVariable") f.call(e, "(", "\"");
}

void prisma(Finder& f, std::size_t s, std::size_t e) {
  if (f.t.view(s, e) == "env") f.call(e, "(", "\"");
}

// ---- '$' references: compose files, Dockerfiles, shell scripts ---------------

// `$NAME`, `${NAME}` and `${NAME<op>...}` (op one of :- - :? ? :+ +); "$$"
// is a literal dollar (compose) or the process id (shell), never a name.
// With `only`, a name counts only when it is one of them.
void dollar_references(Finder& f, const NameSet* only) {
  // Jumps from dollar to dollar with memchr. i always moves past the dollar just looked at, so the
  // loop ends even when no name follows.
  const Text& t = f.t;
  const char* base = t.view(0, t.size()).data();
  std::size_t i = 0;
  while (i < t.size()) {
    const void* hit = std::memchr(base + i, '$', t.size() - i);
    if (hit == nullptr) return;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
    if (t.at(i + 1) == '$') {
      i += 2;
      continue;
    }
    // A non-null `only` marks a Dockerfile or shell script; in compose files a backslash before
    // the dollar does not escape it.
    if (i > 0 && t.at(i - 1) == '\\' && only != nullptr) {  // an escaped dollar in a shell
      ++i;
      continue;
    }
    std::size_t start = i + 1;
    const bool braced = t.at(start) == '{';
    if (braced) ++start;
    const std::size_t end = t.name_end(start);
    // When no name is recorded, the search resumes just past "$" or "${".
    i = start;
    if (end == Text::npos) continue;
    if (braced) {
      const unsigned char c = t.at(end);
      // Other expansions are passed over: in "${A:0:3}" the colon is followed by a digit, and
      // "${A%x}" has no listed operator.
      const bool op = c == '}' || c == '-' || c == '?' || c == '+' ||
                      (c == ':' && (t.at(end + 1) == '-' || t.at(end + 1) == '?' || t.at(end + 1) == '+'));
      if (!op) continue;
    }
    if (only == nullptr || only->contains(t.view(start, end))) f.add(start, end);
    // Resuming at the name's end, not at the closing brace, also finds references inside a
    // default: "${A:-$B}" gives A and then B.
    i = end;
  }
}

// ---- Identifier search ----------------------------------------------------------

using Handler = void (*)(Finder&, std::size_t, std::size_t);

// Every identifier holding one of `anchors`, once per anchor, handed to
// `handler` with its bounds.
void identifiers(Finder& f, std::initializer_list<std::string_view> anchors, Handler handler) {
  // A hit on an anchor is widened both ways to the whole identifier: "env" inside "getenv" hands
  // over "getenv". Anchors are case-sensitive and must not be empty.
  const std::string_view text = f.t.view(0, f.t.size());
  for (const std::string_view anchor : anchors) {
    std::size_t from = 0;
    while (from < text.size()) {
      const void* hit = memmem(text.data() + from, text.size() - from, anchor.data(), anchor.size());
      if (hit == nullptr) break;
      std::size_t s = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
      std::size_t e = s + anchor.size();
      while (s > 0 && ident_char(f.t.at(s - 1))) --s;
      while (ident_char(f.t.at(e))) ++e;
      handler(f, s, e);
      // Continuing at the identifier's end keeps one anchor from reporting it twice, as "env"
      // would in "env_env".
      from = e;
    }
  }
}

}  // namespace

SourceLanguage language_of(std::string_view name) noexcept {
  const std::size_t dot = name.rfind('.');
  // A leading dot does not start an extension, so a file called ".sh" has none and is not taken
  // for a shell script.
  const std::string_view ext = dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
  struct Ext {
    std::string_view ext;
    SourceLanguage language;
  };
  static constexpr std::array<Ext, 26> kByExtension{{
      {"js", SourceLanguage::JavaScript},   {"jsx", SourceLanguage::JavaScript},
      {"mjs", SourceLanguage::JavaScript},  {"cjs", SourceLanguage::JavaScript},
      {"ts", SourceLanguage::JavaScript},   {"tsx", SourceLanguage::JavaScript},
      {"mts", SourceLanguage::JavaScript},  {"cts", SourceLanguage::JavaScript},
      {"vue", SourceLanguage::JavaScript},  {"svelte", SourceLanguage::JavaScript},
      {"astro", SourceLanguage::JavaScript}, {"py", SourceLanguage::Python},
      {"pyi", SourceLanguage::Python},      {"go", SourceLanguage::Go},
      {"rb", SourceLanguage::Ruby},         {"rake", SourceLanguage::Ruby},
      {"php", SourceLanguage::Php},         {"java", SourceLanguage::JavaKotlin},
      {"kt", SourceLanguage::JavaKotlin},   {"kts", SourceLanguage::JavaKotlin},
      {"rs", SourceLanguage::Rust},         {"cs", SourceLanguage::CSharp},
      {"prisma", SourceLanguage::Prisma},   {"sh", SourceLanguage::Shell},
      {"bash", SourceLanguage::Shell},      {"zsh", SourceLanguage::Shell},
  }};
  const bool yaml = ext == "yml" || ext == "yaml";
  // Only YAML files with a compose name count; any other YAML file matches nothing in the table
  // and yields None.
  if (yaml && (name.starts_with("compose.") || name.starts_with("docker-compose"))) return SourceLanguage::Compose;
  // Has to come before the test for an empty extension, since "Dockerfile" has none, and before
  // the table, so that "Dockerfile.go" is not read as Go.
  if (name == "Dockerfile" || name == "Containerfile" || name.starts_with("Dockerfile.")) {
    return SourceLanguage::Dockerfile;
  }
  if (ext.empty()) return SourceLanguage::None;
  for (const Ext& entry : kByExtension) {
    if (entry.ext == ext) return entry.language;
  }
  // Catches names such as "api.Dockerfile" in any letter case, while the table above compares
  // extensions exactly.
  if (ends_with_ci(name, ".dockerfile")) return SourceLanguage::Dockerfile;
  return SourceLanguage::None;
}

void find_variable_reads(SourceLanguage language, std::string_view text, const NameSet& env_names,
                         std::vector<VariableRead>& out) {
  // The caller's earlier entries stay untouched: sorting and removing duplicates start from this
  // index.
  const std::size_t first = out.size();
  Finder f{Text(text), out};
  switch (language) {
    case SourceLanguage::None: return;
    case SourceLanguage::JavaScript: identifiers(f, {"env"}, &javascript); break;
    case SourceLanguage::Python: identifiers(f, {"env", "config"}, &python); break;
    case SourceLanguage::Go: identifiers(f, {"env", "Env"}, &go); break;
    case SourceLanguage::Ruby: identifiers(f, {"ENV"}, &ruby); break;
    case SourceLanguage::Php: identifiers(f, {"env", "_ENV", "_SERVER"}, &php); break;
    case SourceLanguage::JavaKotlin: identifiers(f, {"getenv"}, &java_kotlin); break;
    case SourceLanguage::Rust: identifiers(f, {"env"}, &rust); break;
    case SourceLanguage::CSharp: identifiers(f, {"GetEnvironmentVariable"}, &csharp); break;
    case SourceLanguage::Prisma: identifiers(f, {"env"}, &prisma); break;
    case SourceLanguage::Compose: dollar_references(f, nullptr); break;
    case SourceLanguage::Dockerfile:
    case SourceLanguage::Shell:
      // With no names to look for nothing could be recorded, so the scan is skipped.
      if (!env_names.empty()) dollar_references(f, &env_names);
      break;
  }
  // Taken only now because appending to the vector may have invalidated earlier iterators.
  const auto begin = out.begin() + static_cast<std::ptrdiff_t>(first);
  // Anchors are searched one after another, so reads arrive grouped by anchor. An identifier
  // holding two anchors is handled twice, which leaves equal offsets next to each other for unique
  // to drop.
  std::sort(begin, out.end(), [](const VariableRead& a, const VariableRead& b) { return a.offset < b.offset; });
  out.erase(std::unique(begin, out.end(),
                        [](const VariableRead& a, const VariableRead& b) { return a.offset == b.offset; }),
            out.end());
}

}  // namespace tessary
