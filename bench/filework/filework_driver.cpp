// A window's frame loop that asks for a read of the largest env file the
// app opens (64 MiB) in its second frame, and the longest time between two
// of its frames until the answer is in: through the dispatcher (the read on
// its file worker) and, as the peer, with the read run in the frame itself
// (what the window did when file commands ran on its thread).
// Usage: tessary_filework_bench <folder for the file>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "commands/dispatcher.h"
#include "envfile/env_reader.h"
#include "guard/app_state.h"
#include <future>
#include <climits>
#include <cstdlib>
#include "wire/json.h"

using namespace tessary;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kFrame = std::chrono::milliseconds(16);

// Runs frames until `done` says so; `work` runs inside the second frame.
// Answers the longest gap between the starts of two frames, in ms.
template <class Work, class Done>
double longest_gap(Work work, Done done) {
  auto last = Clock::now();
  double longest = 0;
  for (int frame = 0;; ++frame) {
    const auto start = Clock::now();
    if (frame > 0) longest = std::max(longest, std::chrono::duration<double, std::milli>(start - last).count());
    last = start;
    if (frame == 1) work();
    if (frame > 1 && done()) return longest;
    std::this_thread::sleep_until(start + kFrame);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  char resolved[PATH_MAX];
  if (::realpath(argv[1], resolved) == nullptr) return 2;
  const std::string root = resolved;
  const std::string path = root + "/.env";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string line;
    std::size_t size = 0;
    for (int i = 0; size + 64 < (std::size_t{64} << 20); ++i) {
      line = "KEY_" + std::to_string(i) + "=value-" + std::to_string(i) + "-" + std::string(40, 'x') + "\n";
      out << line;
      size += line.size();
    }
  }
  AppState state;
  Dispatcher dispatcher(state);
  {
    // Scanned as the page does, so that the guard lets the file be read.
    std::promise<Answer> scanned;
    dispatcher.dispatch(R"({"cmd":"scan_env_files","rootPath":)" + json_text(Json(root)) + "}",
                        [&](Answer answer) { scanned.set_value(std::move(answer)); });
    if (!scanned.get_future().get().ok) {
      std::fprintf(stderr, "the scan failed\n");
      return 1;
    }
  }

  // Peer: the read and its answer text made inside the frame.
  const auto peer_start = Clock::now();
  bool peer_done = false;
  const double peer_gap = longest_gap(
      [&] {
        auto document = read_env_file(state, path);
        if (!document || json_text(Json(*document)).empty()) std::abort();
        peer_done = true;
      },
      [&] { return peer_done; });
  const double peer_total = std::chrono::duration<double, std::milli>(Clock::now() - peer_start).count();

  std::atomic<bool> answered{false};
  const std::string message = R"({"cmd":"read_env_file","path":)" + json_text(Json(path)) + "}";
  const auto start = Clock::now();
  const double gap = longest_gap(
      [&] {
        dispatcher.dispatch(message, [&](Answer answer) {
          if (!answer.ok) std::abort();
          answered.store(true);
        });
      },
      [&] { return answered.load(); });
  const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

  std::printf("64 MiB read, answer in %.0f ms (in the frame: %.0f ms)\n", total, peer_total);
  std::printf("longest time between frames: %.1f ms through the file worker, %.1f ms with the read in the frame"
              " (%.3fx)\n",
              gap, peer_gap, gap / peer_gap);
  return 0;
}
