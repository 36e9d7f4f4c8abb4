#pragma once
// Helpers for core tests: a temporary folder removed with everything in it,
// the registration a completed scan would leave in AppState, and readable
// AppErrors in failure output.

#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <mutex>
#include <sstream>
#include <string>

#include "main/app_state.h"
#include "wire/app_error.h"

namespace tessary::test {

class TempTree {
 public:
  TempTree() {
    std::string pattern = ::testing::TempDir() + "core-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    char resolved[PATH_MAX];
    if (::realpath(pattern.c_str(), resolved) == nullptr) ADD_FAILURE() << "realpath";
    root_ = resolved;
  }
  ~TempTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // Canonical, since the folder was resolved when it was made.
  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }

  std::string file(const std::string& rel, const std::string& content) const {
    const std::string p = path(rel);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
    return p;
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  std::string root_;
};

// Root and file set as a completed scan leaves them: both replaced together,
// under both locks, in the program's lock order.
inline void register_scan(AppState& state, const std::string& root, std::initializer_list<std::string> files) {
  std::scoped_lock root_lock(state.scan_root.mutex);
  std::scoped_lock files_lock(state.allowed_files.mutex);
  state.scan_root.value = root;
  state.allowed_files.value = {files.begin(), files.end()};
}

}  // namespace tessary::test

namespace tessary {
inline void PrintTo(const AppError& error, std::ostream* out) {
  *out << kind_name(error.kind);
  if (!error.message.empty()) *out << "(" << error.message << ")";
}
}  // namespace tessary
