// git_status through the core (the guard and a run of the git lookup
// helper), for bench/gitstatus/run.
//   tessary_gitstatus_bench time ROOT LIST RUNS
//       registers ROOT and the files listed in LIST (one absolute path a
//       line) as a completed scan would, makes one call to warm the caches,
//       then RUNS calls for all the files; prints the median and the fastest
//       call in ms (the call and its JSON answer text) and the count of files.
//   tessary_gitstatus_bench states ROOT LIST
//       one call; prints "<state> <backupIgnored> <path>" a line, for the run
//       script to compare with git's own answers.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gitquery/git_status.h"
#include "wire/json.h"

namespace {

using namespace tessary;

std::vector<std::string> read_list(const char* list) {
  std::vector<std::string> paths;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) paths.push_back(line);
  }
  return paths;
}

bool register_scan(AppState& state, const char* root, const std::vector<std::string>& paths) {
  char real[PATH_MAX];
  if (!::realpath(root, real)) return false;
  state.scan_root.value = real;
  state.allowed_files.value = {paths.begin(), paths.end()};
  return true;
}

int time_calls(AppState& state, const std::vector<std::string>& paths, int runs) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> samples;
  for (int i = 0; i <= runs; ++i) {  // the first call only warms up
    const auto start = Clock::now();
    const auto statuses = git_status(state, paths, {TESSARY_GIT_LOOKUP});
    if (!statuses) {
      std::fprintf(stderr, "git_status failed: %s\n", json_text(Json(statuses.error())).c_str());
      return 1;
    }
    const std::string answer = json_text(Json(*statuses));
    const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (i > 0) samples.push_back(elapsed);
  }
  std::sort(samples.begin(), samples.end());
  std::printf("median_ms=%.3f min_ms=%.3f files=%zu\n", samples[samples.size() / 2], samples.front(),
              paths.size());
  return 0;
}

int print_states(AppState& state, const std::vector<std::string>& paths) {
  const auto statuses = git_status(state, paths, {TESSARY_GIT_LOOKUP});
  if (!statuses) {
    std::fprintf(stderr, "git_status failed: %s\n", json_text(Json(statuses.error())).c_str());
    return 1;
  }
  for (const auto& entry : *statuses) {
    const Json record(entry);
    if (!record.contains("state")) {
      std::fprintf(stderr, "git_status refused %s\n", json_text(record).c_str());
      return 1;
    }
    std::printf("%s %s %s\n", record["state"].get<std::string>().c_str(), record["backupIgnored"].dump().c_str(),
                record["path"].get<std::string>().c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && (args[0] == "time" || args[0] == "states")) {
    AppState state;
    const auto paths = read_list(argv[3]);
    if (!register_scan(state, argv[2], paths)) {
      std::fprintf(stderr, "cannot resolve %s\n", argv[2]);
      return 2;
    }
    if (args[0] == "states") return print_states(state, paths);
    if (args.size() == 4) return time_calls(state, paths, std::max(1, std::atoi(argv[4])));
  }
  std::fprintf(stderr, "usage: tessary_gitstatus_bench time ROOT LIST RUNS | states ROOT LIST\n");
  return 2;
}
