#pragma once
#include <expected>
#include <string_view>

#include "guard/app_state.h"
#include "usages/usage_report.h"
#include "wire/app_error.h"

namespace tessary {

// The body of find_usages: where the code of one project folder of the last
// scan reads environment variables.
// 1. Notes the scan generation: a scan that starts (or a cancel) from here
//    on ends this call with ScanCanceled, within one walked item.
// 2. The guard (ensure_scanned_folder): only the folder of a group of that
//    scan is walked; its errors unchanged.
// 3. The names the project's env files set (every file of the scan inside
//    the folder, read as the core reads env files; one that cannot be read
//    adds none): the names Dockerfiles and shell scripts are searched for.
// 4. collect_usages (usage_walk.h) on the folder; on success, the files of
//    the answer become AppState's usage_files (those of any earlier answer
//    can no longer be opened).
std::expected<UsageReport, AppError> find_usages(AppState& state, std::string_view root_path);

}  // namespace tessary
