/*
 * Collects the variable names that a scanned folder's env files set, walks the folder for code
 * reading variables, and records which files the answer named. The generation noted first lets a
 * newer scan stop the work. Each shared list has its own mutex, held only while it is copied from
 * or replaced.
 */
#include "usages/find_usages.h"

#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "envfile/env_reader.h"
#include "guard/path_guard.h"
#include "guard/scanned_folder.h"
#include "usages/usage_walk.h"

namespace tessary {
namespace {

NameSet names_set_in(AppState& state, const std::string& folder) {
  // Paths are copied out so that no file is read while the lock is held.
  std::vector<std::string> files;
  {
    std::scoped_lock files_lock(state.allowed_files.mutex);
    for (const std::string& file : state.allowed_files.value) {
      if (is_within(file, folder)) files.push_back(file);
    }
  }
  NameSet names;
  for (const std::string& file : files) {
    const auto document = read_guarded_env_file(file, file);
    if (!document) continue;
    for (const EnvLine& line : document->lines) {
      if (const auto* kv = std::get_if<KvLine>(&line)) names.insert(kv->key);
    }
  }
  return names;
}

}  // namespace

std::expected<UsageReport, AppError> find_usages(AppState& state, std::string_view root_path) {
  const UsageStop stop{state.scan_generation, state.scan_generation.load(std::memory_order_acquire)};
  auto folder = ensure_scanned_folder(state, root_path);
  if (!folder) return std::unexpected(std::move(folder.error()));
  const NameSet names = names_set_in(state, *folder);
  if (stop.requested()) return std::unexpected(AppError::scan_canceled());
  auto report = collect_usages(*folder, names, stop);
  if (!report) return report;
  // Reached only on success: a canceled or failed walk leaves the earlier answer's files in place.
  std::scoped_lock files_lock(state.usage_files.mutex);
  state.usage_files.value = {report->file_paths.begin(), report->file_paths.end()};
  return report;
}

}  // namespace tessary
