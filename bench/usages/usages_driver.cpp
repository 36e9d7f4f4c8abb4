// One usage scan through the core, for bench/usages/run.
//   usages ROOT   find_usages on ROOT (registered as a scan of it that found
//                 ROOT/.env), its JSON text written as the command's answer
//                 is; prints the time, what it found and the peak resident
//                 memory of the process.
//   answer ROOT   the same scan; prints its JSON answer alone.
//   cancel ROOT   the same scan, and after 50 ms the move of the scan
//                 generation a new scan makes: prints how long the usage
//                 scan took to stop after it.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "guard/app_state.h"
#include "usages/find_usages.h"
#include "wire/json.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void register_root(tessary::AppState& state, const std::string& root) {
  state.scan_root.value = root;
  state.allowed_files.value = {root + "/.env"};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "usages") != 0 && std::strcmp(argv[1], "answer") != 0 &&
                    std::strcmp(argv[1], "cancel") != 0)) {
    std::fprintf(stderr, "usage: %s usages|answer|cancel ROOT\n", argv[0]);
    return 2;
  }
  const std::string root = argv[2];
  tessary::AppState state;
  register_root(state, root);
  if (std::strcmp(argv[1], "cancel") == 0) {
    std::atomic<bool> done{false};
    Clock::time_point ended;
    std::expected<tessary::UsageReport, tessary::AppError> result;
    std::thread scan([&] {
      result = tessary::find_usages(state, root);
      ended = Clock::now();
      done.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool finished_early = done.load();
    const auto asked = Clock::now();
    state.scan_generation.fetch_add(1, std::memory_order_acq_rel);
    scan.join();
    if (finished_early || result) {
      std::fprintf(stderr, "the usage scan ended before it was cancelled\n");
      return 1;
    }
    std::printf("cancel_ms=%.3f\n", ms(ended - asked));
    return 0;
  }
  const auto start = Clock::now();
  const auto result = tessary::find_usages(state, root);
  if (!result) {
    std::fprintf(stderr, "find_usages failed: %s\n", result.error().message.c_str());
    return 1;
  }
  const std::string answer = tessary::json_text(tessary::Json(*result));
  const auto elapsed = Clock::now() - start;
  if (std::strcmp(argv[1], "answer") == 0) {
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    return 0;
  }
  std::size_t places = 0;
  for (const auto& variable : result->variables) places += variable.places.size();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("usages_ms=%.3f files_read=%llu variables=%zu places=%zu answer_bytes=%zu peak_rss_kb=%ld\n",
              ms(elapsed), static_cast<unsigned long long>(result->files_read), result->variables.size(), places,
              answer.size(), usage.ru_maxrss);
  return 0;
}
