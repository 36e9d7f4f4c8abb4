#include "scanner/project_files.h"

#include <algorithm>
#include <cstddef>

namespace tessary {
namespace {

// The names of each length, as indexes into kProjectFileNames. Nearly every
// entry of a big tree is no project file, and its length alone rules it out
// with one table read; the rest get at most two comparisons.
struct SameLength {
  std::array<std::uint8_t, 2> index{};
  std::uint8_t count = 0;
};

constexpr std::size_t kLongest =
    std::max_element(kProjectFileNames.begin(), kProjectFileNames.end(),
                     [](std::string_view a, std::string_view b) { return a.size() < b.size(); })
        ->size();

// Built at compile time, so adding a third name of one length fails the
// build (an index past the array's end is no constant expression).
constexpr auto kByLength = [] {
  std::array<SameLength, kLongest + 1> table{};
  for (std::size_t i = 0; i < kProjectFileNames.size(); ++i) {
    SameLength& same = table[kProjectFileNames[i].size()];
    same.index[same.count] = static_cast<std::uint8_t>(i);
    ++same.count;
  }
  return table;
}();

}  // namespace

ProjectFileSet project_file_bit(EntryKind kind, std::string_view name) noexcept {
  if (kind != EntryKind::RegularFile && kind != EntryKind::Symlink) return 0;
  if (name.size() >= kByLength.size()) return 0;
  const SameLength& same = kByLength[name.size()];
  for (std::size_t k = 0; k < same.count; ++k) {
    const std::uint8_t i = same.index[k];
    if (name == kProjectFileNames[i]) return static_cast<ProjectFileSet>(1u << i);
  }
  return 0;
}

std::vector<std::string> project_file_names(ProjectFileSet set) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kProjectFileNames.size(); ++i) {
    if (set & (1u << i)) names.emplace_back(kProjectFileNames[i]);
  }
  return names;
}

}  // namespace tessary
