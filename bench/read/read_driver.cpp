// Benchmark driver for read_env_file.
//   envfile_read_bench generate FILE MEGABYTES   writes a varied env file
//   envfile_read_bench time FILE RUNS             prints the median seconds of
//                                                 one read as the command answers
//                                                 it (guard, read, parse, JSON
//                                                 text), the median of the JSON
//                                                 step alone, and the line count
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>
#include <algorithm>

#include "envfile/env_reader.h"
#include "wire/json.h"

namespace {

using namespace tessary;

int generate(const std::string& path, double megabytes) {
  const auto target = static_cast<std::size_t>(megabytes * 1024 * 1024);
  std::mt19937 rng(7);
  std::string text;
  text.reserve(target + 256);
  for (std::size_t n = 0; text.size() < target; ++n) {
    const std::string key = "SERVICE_" + std::to_string(n) + "_SETTING";
    switch (rng() % 10) {
      case 0: text += "# " + std::string(20 + rng() % 60, 'c') + "\n"; break;
      case 1: text += "\n"; break;
      case 2: text += "export " + key + "=" + std::to_string(rng()) + "\n"; break;
      case 3: text += key + " = \"quoted value with spaces " + std::to_string(rng()) + "\"\r\n"; break;
      case 4: text += "  " + key + "=" + std::string(100 + rng() % 400, 'v') + "  # trailing\n"; break;
      case 5: text += "not an assignment " + std::to_string(n) + "\n"; break;
      case 6: text += "\xC2\xA0" + key + "\xE3\x80\x80=\xE2\x80\x83" "caf\xC3\xA9\n"; break;
      default: text += key + "=postgres://user:pass@localhost:5432/db_" + std::to_string(n) + "\n"; break;
    }
  }
  std::ofstream(path, std::ios::binary) << text;
  return 0;
}

int time_reads(const std::string& path, int runs) {
  char real[PATH_MAX];
  if (!::realpath(path.c_str(), real)) return 2;
  std::string folder(real);
  folder.resize(folder.rfind('/'));
  AppState state;
  state.scan_root.value = folder;
  state.allowed_files.value.insert(real);

  using Clock = std::chrono::steady_clock;
  std::vector<double> total, json;
  std::size_t lines = 0, answer_bytes = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    auto doc = read_env_file(state, real);
    if (!doc) {
      std::cerr << "read failed: " << doc.error().message << "\n";
      return 1;
    }
    const auto parsed = Clock::now();
    const std::string answer = json_text(Json(*doc));
    const auto done = Clock::now();
    lines = doc->lines.size();
    answer_bytes = answer.size();
    total.push_back(std::chrono::duration<double>(done - start).count());
    json.push_back(std::chrono::duration<double>(done - parsed).count());
  }
  std::sort(total.begin(), total.end());
  std::sort(json.begin(), json.end());
  std::printf("%.6f %.6f %zu %zu\n", total[total.size() / 2], json[json.size() / 2], lines, answer_bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "generate") return generate(args[1], std::atof(args[2].c_str()));
  if (args.size() == 3 && args[0] == "time") return time_reads(args[1], std::max(1, std::atoi(args[2].c_str())));
  std::cerr << "usage: envfile_read_bench generate FILE MEGABYTES | time FILE RUNS\n";
  return 2;
}
