#pragma once
// What a usage scan answers: per variable name, the places in the project's
// code that read it, and what the scan passed over and why.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessary {

struct UsagePlace {
  std::uint32_t file = 0;    // index into UsageReport::files
  std::uint32_t line = 0;    // from 1
  std::uint32_t column = 0;  // from 1, in characters (an invalid byte counts as one)
  std::string text;          // the line, trimmed, at most 200 characters, U+FFFD for invalid bytes
};

struct VariableUsages {
  std::string name;
  std::vector<UsagePlace> places;  // by file in walk order, then by position
};

// Files (and folders) passed over, by why.
struct UsageSkips {
  std::uint64_t too_large = 0;   // over kMaxSourceFileSize
  std::uint64_t binary = 0;      // a NUL byte in the first kBinarySniffSize bytes
  std::uint64_t symlinks = 0;    // links are never followed
  std::uint64_t unreadable = 0;  // could not be opened or read
  std::uint64_t vanished = 0;    // gone between the listing and the read
  // Folders that could not be listed: the first few (as text), and how many.
  std::vector<std::string> folders;
  std::uint64_t folder_count = 0;
};

struct UsageReport {
  std::string root_path;           // the project folder, canonical, as text
  std::vector<std::string> files;  // paths relative to root_path (text) of the files with places
  std::vector<std::string> file_paths;  // the same files' absolute paths (raw bytes); not on the wire
  std::vector<VariableUsages> variables;  // by name, byte order
  std::uint64_t files_read = 0;
  UsageSkips skipped;
};

inline constexpr std::uint64_t kMaxSourceFileSize = std::uint64_t{1} << 20;
inline constexpr std::size_t kBinarySniffSize = 8192;
inline constexpr std::size_t kMaxPlaceText = 200;

// {"rootPath", "variables": [{"name", "places": [{"path", "line", "column",
// "text"}]}], "filesRead", "skipped": {"tooLarge", "binary", "symlink",
// "unreadable", "vanished", "folders": [...], "folderCount"}}.
void to_json(nlohmann::ordered_json& out, const UsageReport& report);

}  // namespace tessary
