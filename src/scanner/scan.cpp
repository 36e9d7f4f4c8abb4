#include "scanner/scan.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "scanner/env_collector.h"
#include "wire/path_text.h"

namespace tessary {
namespace {

std::expected<std::string, AppError> canonical_root(std::string_view root_path) {
  // A path with a NUL byte cannot name anything; passed on, the C string
  // would silently name a shorter path.
  if (root_path.find('\0') != std::string_view::npos) {
    return std::unexpected(AppError::from_errno(EINVAL));
  }
  const std::string input(root_path);
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(input.c_str(), nullptr), &std::free);
  if (!resolved) return std::unexpected(AppError::from_errno(errno));
  return std::string(resolved.get());
}

}  // namespace

std::expected<ScanResult, AppError> scan_env_files(AppState& state, std::string_view root_path) {
  auto root = canonical_root(root_path);
  if (!root) return std::unexpected(root.error());
  // A cancel request made before this point belongs to an earlier scan.
  state.cancel_requested.store(false, std::memory_order_release);

  auto found = collect_env_files(*root, state.cancel_requested);
  if (!found) return std::unexpected(found.error());
  ScanResult result{.root_path = lossy_utf8(*root), .groups = build_groups(std::move(found->folders))};

  // Root and file set change together, in the guard's lock order, so the
  // guard never sees the new root with the old set.
  std::scoped_lock root_lock(state.scan_root.mutex);
  std::scoped_lock files_lock(state.allowed_files.mutex);
  state.scan_root.value = std::move(*root);
  state.allowed_files.value = std::move(found->canonical_paths);
  return result;
}

}  // namespace tessary
