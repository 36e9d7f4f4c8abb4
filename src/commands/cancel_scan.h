#pragma once
#include "guard/app_state.h"

namespace tessary {

// Asks a running scan to stop at its next walked item: a release store of
// true into cancel_requested. Takes no lock and cannot fail.
void cancel_scan(AppState& state) noexcept;

}  // namespace tessary
