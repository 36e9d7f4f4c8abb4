#include "commands/cancel_scan.h"

namespace tessary {

void cancel_scan(AppState& state) noexcept {
  state.cancel_requested.store(true, std::memory_order_release);
  state.scan_generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace tessary
