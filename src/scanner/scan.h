#pragma once
#include <expected>
#include <string_view>

#include "guard/app_state.h"
#include "wire/app_error.h"
#include "wire/records.h"

namespace tessary {

// The body of scan_env_files: canonicalise, walk (pruning ignored folders,
// passing over folders that cannot be read), group, and on success register
// root and file set under both locks. The registered set is exactly the
// files of the answer; the folders passed over are listed in `skipped` (the
// first SkippedFolders::kListed) and counted in `skipped_count`.
std::expected<ScanResult, AppError> scan_env_files(AppState& state, std::string_view root_path);

}  // namespace tessary
