#pragma once
// The walking half of a usage scan: reads the code below a canonical
// project folder and collects where it reads variables, without touching
// the shared state.

#include <atomic>
#include <cstdint>
#include <expected>
#include <string>

#include "usages/usage_patterns.h"
#include "usages/usage_report.h"
#include "wire/app_error.h"

namespace tessary {

// When to give up: once `generation` no longer holds `started` (a new scan
// began, or a cancel came). Tested (acquire) before every walked item.
struct UsageStop {
  const std::atomic<std::uint64_t>& generation;
  std::uint64_t started;
  bool requested() const { return generation.load(std::memory_order_acquire) != started; }
};

// Walks `canonical_root` (a folder) and reads every file of a language the
// patterns know (usage_patterns.h), except:
// - folders the scan prunes (node_modules, .git, ...), dropped unopened;
// - entries the .gitignore files met on the way ignore (each file applies
//   below its own folder, a deeper one first; an ignored folder is not
//   opened, so nothing below it can be re-included, as in git), and those
//   of the folders above the root up to the top of the repository holding
//   it (the nearest folder with a .git entry), when there is one;
// - links, never followed (counted);
// - files over kMaxSourceFileSize and files with a NUL byte in their first
//   kBinarySniffSize bytes (counted);
// - folders that cannot be listed and files that cannot be read (counted,
//   the folders also listed), and entries gone since they were listed.
// `env_names`: the names the project's env files set, the only ones a
// Dockerfile or shell script is searched for.
// Failures: ScanCanceled; IoError with the path when the root cannot be
// opened, or when the process runs out of handles or memory.
std::expected<UsageReport, AppError> collect_usages(const std::string& canonical_root, const NameSet& env_names,
                                                    const UsageStop& stop);

}  // namespace tessary
