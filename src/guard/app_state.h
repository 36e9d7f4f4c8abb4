#pragma once
// The one record of shared native state. Created once at start, handed to
// every command by reference, never copied. Lock order, whenever more than
// one is held: scan_root, then allowed_files, then non_utf8_path_texts.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace tessary {

template <class T>
struct Locked {
  std::mutex mutex;
  T value{};
};

struct AppState {
  // Canonical root of the last completed scan (raw path bytes), or absent.
  Locked<std::optional<std::string>> scan_root;
  // Canonical paths (raw bytes) of the env files that scan found.
  Locked<std::unordered_set<std::string>> allowed_files;
  // The path texts (U+FFFD for each invalid sequence) of those files whose
  // paths are not valid UTF-8. The page can only send text, and such a text
  // may stand for several files, or for another file that really has that
  // name: none of them is opened through it.
  Locked<std::unordered_set<std::string>> non_utf8_path_texts;
  // Raised by cancel_scan (release), cleared by a scan as it starts (release),
  // tested by the scan before every walked item (acquire).
  std::atomic<bool> cancel_requested{false};
  // Canonical paths (raw bytes) of the files of the last find_usages answer:
  // the only files open_usage_file hands to the desktop. Its lock is taken
  // alone, never with another.
  Locked<std::unordered_set<std::string>> usage_files;
  // Bumped (release) by every scan as it starts and by cancel_scan. Work that
  // belongs to the scan it started under (the usage scan of a project's
  // code) notes it first and stops once it differs (acquire): unlike
  // cancel_requested, which a new scan clears, it never goes back.
  std::atomic<std::uint64_t> scan_generation{0};
};

}  // namespace tessary
