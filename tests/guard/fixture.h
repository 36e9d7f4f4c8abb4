#pragma once
// Helpers for core tests: the temporary folder of support/temp_tree.h,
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

#include "guard/app_state.h"
#include "support/temp_tree.h"
#include "wire/app_error.h"

namespace tessary::test {

using test_support::TempTree;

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
