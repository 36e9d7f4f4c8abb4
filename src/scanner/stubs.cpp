// Placeholder until the scanner lands: answers with an error value.
#include "scanner/scan.h"

namespace tessary {
std::expected<ScanResult, AppError> scan_env_files(AppState&, std::string_view) {
  return std::unexpected(AppError::io("scan_env_files is not available yet"));
}
}  // namespace tessary
