#pragma once
#include "guard/app_state.h"

namespace tessary {

// Asks a running scan to stop at its next walked item: a release store of
// true into cancel_requested; and the work tied to the last scan (a usage
// scan) to stop, by moving scan_generation on. Takes no lock and cannot fail.
void cancel_scan(AppState& state) noexcept;

}  // namespace tessary
