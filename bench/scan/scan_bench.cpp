// One full scan through the core, for bench/scan/run: prints the time of the
// scan, what it found and the peak resident memory of the process.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "guard/app_state.h"
#include "scanner/scan.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ROOT\n", argv[0]);
    return 2;
  }
  tessary::AppState state;
  const auto start = std::chrono::steady_clock::now();
  const auto result = tessary::scan_env_files(state, argv[1]);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (!result) {
    std::fprintf(stderr, "scan failed: %s\n", result.error().message.c_str());
    return 1;
  }
  std::size_t files = 0;
  for (const auto& group : result->groups) files += group.env_files.size();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("scan_ms=%.3f files=%zu groups=%zu peak_rss_kb=%ld\n",
              std::chrono::duration<double, std::milli>(elapsed).count(), files,
              result->groups.size(), usage.ru_maxrss);
  return 0;
}
