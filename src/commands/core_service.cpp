/*
 * Wires the parts together: the watch thread's callback turns a changed path into a JSON notice
 * and posts it on the board for the host.
 */
#include "commands/core_service.h"

#include <utility>

#include "commands/cancel_scan.h"
#include "commands/notices.h"

namespace tessary {

CoreService::CoreService(std::string git_lookup, std::string history_folder)
    : history_(std::move(history_folder)),
      watch_([this](const std::string& path) { notices_.post(file_changed_notice(path)); }),
      dispatcher_(state_, &watch_, std::move(git_lookup), &history_, &clipboard_) {}

void CoreService::end_scans() noexcept { cancel_scan(state_); }

}  // namespace tessary
