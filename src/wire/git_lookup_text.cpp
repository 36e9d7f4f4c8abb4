/*
 * Turns lists of paths and git verdicts into flat text and back, so that two programs can pass
 * them as plain bytes. Verdicts carry no path: the two sides pair them by position alone, which is
 * why the count is checked. Writing and reading a state go through one name table, so both
 * directions agree on the words. The path decoder drops an unended tail in silence, while the
 * verdict decoder gives up the whole answer at the first flaw.
 */
#include "wire/git_lookup_text.h"

#include <array>
#include <utility>

namespace tessary {
namespace {

constexpr std::array<std::pair<GitState, std::string_view>, 5> kStateNames{{
    {GitState::Tracked, "tracked"},
    {GitState::Ignored, "ignored"},
    {GitState::Untracked, "untracked"},
    {GitState::None, "none"},
    {GitState::Unknown, "unknown"},
}};

std::optional<GitState> state_named(std::string_view name) {
  for (const auto& [state, known] : kStateNames) {
    if (known == name) return state;
  }
  return std::nullopt;
}

}  // namespace

std::string_view git_state_name(GitState state) {
  for (const auto& [known, name] : kStateNames) {
    if (known == state) return name;
  }
  // Reached only by a value outside the table, such as a cast integer; the other side then reads
  // it as Unknown.
  return "unknown";
}

std::string encode_lookup_paths(const std::vector<std::string>& paths) {
  std::string text;
  for (const auto& path : paths) {
    text += path;
    text.push_back('\0');
  }
  return text;
}

std::vector<std::string> decode_lookup_paths(std::string_view text) {
  std::vector<std::string> paths;
  // The front is cut off each round, so the search restarts at 0. Two NULs in a row give an empty
  // path.
  for (std::size_t end = text.find('\0'); end != std::string_view::npos; end = text.find('\0')) {
    paths.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return paths;
}

std::string encode_verdicts(const std::vector<GitVerdict>& verdicts) {
  std::string text;
  for (const auto& verdict : verdicts) {
    text += git_state_name(verdict.state);
    // The absent case is tested first, since an empty optional must not be dereferenced. Tracked
    // with false gives "tracked 0".
    text += !verdict.backup_ignored ? " -\n" : *verdict.backup_ignored ? " 1\n" : " 0\n";
  }
  return text;
}

std::expected<std::vector<GitVerdict>, std::string> decode_verdicts(std::string_view text, std::size_t count) {
  std::vector<GitVerdict> verdicts;
  verdicts.reserve(count);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::unexpected("an unfinished line");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // Without a space, substr takes the whole line as the name; the empty backup then gets the
    // line refused even when the name is known.
    const std::size_t space = line.find(' ');
    const auto state = state_named(line.substr(0, space));
    const std::string_view backup = space == std::string_view::npos ? "" : line.substr(space + 1);
    if (!state || (backup != "1" && backup != "0" && backup != "-")) {
      return std::unexpected("a line it cannot read: " + std::string(line));
    }
    verdicts.push_back({*state, backup == "-" ? std::nullopt : std::optional<bool>(backup == "1")});
  }
  // Zero paths and an empty text pass, giving an empty list.
  if (verdicts.size() != count) {
    return std::unexpected(std::to_string(verdicts.size()) + " answers for " + std::to_string(count) + " files");
  }
  return verdicts;
}

}  // namespace tessary
