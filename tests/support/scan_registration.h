#pragma once
// What a completed scan leaves in AppState, for tests that call the guard or
// the commands on files they made themselves.

#include <initializer_list>
#include <mutex>
#include <string>

#include "guard/app_state.h"

namespace tessary::test_support {

// Root and file set as a completed scan of `root` that found `files` leaves
// them: both replaced together, under both locks, in the guard's lock order.
// The paths are taken as they are, as the scanner registers them: absolute
// and canonical (a TempTree's are), since the guard compares them with
// resolved paths. The texts of names that are not UTF-8 are left as they are.
inline void register_scan(AppState& state, const std::string& root, std::initializer_list<std::string> files) {
  std::scoped_lock root_lock(state.scan_root.mutex);
  std::scoped_lock files_lock(state.allowed_files.mutex);
  state.scan_root.value = root;
  state.allowed_files.value = {files.begin(), files.end()};
}

}  // namespace tessary::test_support
