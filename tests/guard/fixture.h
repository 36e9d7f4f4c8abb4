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
#include <ostream>
#include <sstream>
#include <string>

#include "guard/app_state.h"
#include "support/scan_registration.h"
#include "support/temp_tree.h"
#include "wire/app_error.h"

namespace tessary::test {

using test_support::register_scan;
using test_support::TempTree;

}  // namespace tessary::test

namespace tessary {
inline void PrintTo(const AppError& error, std::ostream* out) {
  *out << kind_name(error.kind);
  if (!error.message.empty()) *out << "(" << error.message << ")";
}
}  // namespace tessary
