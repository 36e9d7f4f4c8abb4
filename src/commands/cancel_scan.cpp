#include "commands/cancel_scan.h"

namespace tessary {

void cancel_scan(AppState& state) noexcept { state.cancel_requested.store(true, std::memory_order_release); }

}  // namespace tessary
