#pragma once
// The folders a scan could not read and passed over: each counted once, and
// the first few kept as text for the answer, so that a home folder full of
// unreadable volumes gives a short list and a true count.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tessary {

class SkippedFolders {
 public:
  static constexpr std::size_t kListed = 20;

  // Counts `folder` (the path's raw bytes) unless it was noted before, and
  // keeps its text (lossy UTF-8) while fewer than kListed are kept.
  void note(std::string_view folder);

  std::uint64_t count() const { return seen_.size(); }
  // The kept texts, in the order they were first noted.
  const std::vector<std::string>& listed() const { return listed_; }
  std::vector<std::string> take_listed() { return std::move(listed_); }

 private:
  std::unordered_set<std::string> seen_;
  std::vector<std::string> listed_;
};

}  // namespace tessary
