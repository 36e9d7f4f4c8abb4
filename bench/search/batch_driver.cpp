// The core's side of the search index, for bench/search/run: scans ROOT (as
// the app does before anything is read), then reads every file it found in
// one read_env_files call and turns the answer into its JSON text, RUNS
// times. Writes into OUT the scan's answer (scan.json), the files in the
// order read (paths.txt, one per line) and the last batch answer
// (batch.json); prints the median times of the read and of the JSON text,
// as the command's answer is written now (json_ms: through a JSON tree) and
// by env_read_entries_json (direct_json_ms: the same text written directly).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "envfile/env_batch_reader.h"
#include "guard/app_state.h"
#include "scanner/scan.h"
#include "wire/env_read_entry.h"
#include "wire/json.h"

namespace {

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ROOT OUT RUNS\n", argv[0]);
    return 2;
  }
  const std::string out = argv[2];
  const int runs = std::max(1, std::atoi(argv[3]));
  tessary::AppState state;
  const auto scan = tessary::scan_env_files(state, argv[1]);
  if (!scan) {
    std::fprintf(stderr, "scan failed: %s\n", scan.error().message.c_str());
    return 1;
  }
  std::vector<std::string> paths;
  std::string listing;
  for (const auto& group : scan->groups) {
    for (const auto& file : group.env_files) {
      paths.push_back(file.absolute_path);
      listing += file.absolute_path + "\n";
    }
  }

  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::vector<double> read_ms, json_ms, direct_ms;
  std::string answer;
  std::size_t failed = 0;
  std::uint64_t bytes = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    const auto entries = tessary::read_env_files(state, paths);
    const auto read = Clock::now();
    answer = tessary::json_text(tessary::Json(entries));
    const auto done = Clock::now();
    const std::string direct = tessary::env_read_entries_json(entries);
    const auto direct_done = Clock::now();
    if (direct != answer) {
      std::fprintf(stderr, "the direct JSON text differs from the tree's\n");
      return 1;
    }
    read_ms.push_back(ms(read - start));
    json_ms.push_back(ms(done - read));
    direct_ms.push_back(ms(direct_done - done));
    failed = 0;
    bytes = 0;
    for (const auto& entry : entries) {
      if (entry.outcome) bytes += entry.outcome->file.size;
      else ++failed;
    }
  }
  if (!write_file(out + "/scan.json", tessary::json_text(tessary::Json(*scan))) ||
      !write_file(out + "/paths.txt", listing) || !write_file(out + "/batch.json", answer)) {
    std::fprintf(stderr, "cannot write into %s\n", out.c_str());
    return 1;
  }
  std::printf("files=%zu failed=%zu bytes=%llu answer_bytes=%zu read_ms=%.3f json_ms=%.3f direct_json_ms=%.3f\n",
              paths.size(), failed, static_cast<unsigned long long>(bytes), answer.size(), median(read_ms),
              median(json_ms), median(direct_ms));
  return failed == 0 ? 0 : 1;
}
