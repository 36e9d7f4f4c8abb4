#include "envfile/env_batch_reader.h"

#include "envfile/env_reader.h"
#include "guard/path_guard.h"

namespace tessary {
namespace {

AppError over_budget(std::uint64_t read, std::uint64_t budget) {
  return AppError::io("not read: this call already read " + std::to_string(read) + " bytes, and one call reads at most " +
                      std::to_string(budget) + "; read the file on its own");
}

}  // namespace

std::vector<EnvReadEntry> read_env_files(AppState& state, const std::vector<std::string>& paths,
                                         std::uint64_t budget) {
  std::vector<EnvReadEntry> entries;
  entries.reserve(paths.size());
  std::uint64_t read = 0;
  for (const auto& path : paths) {
    // read_env_file's own two steps, with the budget between them, so that a
    // refused path is told the guard's reason whether or not the budget ran out.
    auto canonical = ensure_allowed_path(state, path);
    if (!canonical) {
      entries.push_back({path, std::unexpected(canonical.error())});
    } else if (read >= budget) {
      entries.push_back({path, std::unexpected(over_budget(read, budget))});
    } else {
      auto document = read_guarded_env_file(*canonical, path);
      if (document) read += document->file.size;
      entries.push_back({path, std::move(document)});
    }
  }
  return entries;
}

}  // namespace tessary
