#include "scanner/scan.h"

#include <mutex>
#include <unordered_set>

#include "scanner/env_collector.h"
#include "posix/real_path.h"
#include "wire/path_text.h"

namespace tessary {

std::expected<ScanResult, AppError> scan_env_files(AppState& state, std::string_view root_path) {
  auto root = real_path(root_path);
  if (!root) return std::unexpected(root.error());
  // A cancel request made before this point belongs to an earlier scan.
  state.cancel_requested.store(false, std::memory_order_release);
  state.scan_generation.fetch_add(1, std::memory_order_acq_rel);

  auto found = collect_env_files(*root, state.cancel_requested);
  if (!found) return std::unexpected(found.error());
  ScanResult result{.root_path = lossy_utf8(*root),
                    .groups = build_groups(std::move(found->folders), found->project_files, *root),
                    .skipped = found->skipped.take_listed(),
                    .skipped_count = found->skipped.count()};

  std::unordered_set<std::string> non_utf8_texts;
  for (const auto& path : found->paths) {
    if (!is_valid_utf8(path)) non_utf8_texts.insert(lossy_utf8(path));
  }

  // Root and file sets change together, in the guard's lock order, so the
  // guard never sees the new root with the old sets.
  std::scoped_lock root_lock(state.scan_root.mutex);
  std::scoped_lock files_lock(state.allowed_files.mutex);
  std::scoped_lock texts_lock(state.non_utf8_path_texts.mutex);
  state.scan_root.value = std::move(*root);
  state.allowed_files.value = std::move(found->paths);
  state.non_utf8_path_texts.value = std::move(non_utf8_texts);
  return result;
}

}  // namespace tessary
