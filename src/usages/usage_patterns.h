#pragma once
// Where source text reads an environment variable, one table of forms per
// language, found without regular expressions: the text is searched for the
// few substrings every form's identifier holds ("env", "Env", "ENV", ...)
// with memmem, each hit widened to its whole identifier, and only then the
// form around it is parsed (qualifier before, call, index or member after).
// Comments are not told apart from code: a name in a comment is still a
// place to look.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessary {

enum class SourceLanguage : std::uint8_t {
  None,        // not a file the usage scan reads
  JavaScript,  // and TypeScript
  Python,
  Go,
  Ruby,
  Php,
  JavaKotlin,
  Rust,
  CSharp,
  Prisma,
  Compose,
  Dockerfile,
  Shell,
};

// The language of a file by its own name (extension or well-known name).
SourceLanguage language_of(std::string_view file_name) noexcept;

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
// Names, looked up by view.
using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

// One read: the variable's name (a view into the text) and the offset where
// that name stands.
struct VariableRead {
  std::size_t offset;
  std::string_view name;
};

// Appends the reads in `text` (any bytes) in `language`, sorted by offset,
// each once. Dockerfiles and shell scripts use variables of their own, so
// there a `$NAME` or `${NAME...}` counts only when `env_names` (the names
// the project's env files set) holds NAME.
void find_variable_reads(SourceLanguage language, std::string_view text, const NameSet& env_names,
                         std::vector<VariableRead>& out);

}  // namespace tessary
