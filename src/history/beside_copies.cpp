/*
 * Finds and reads the backups lying in the same folder as a target file. An id holds only the
 * stamp suffix, so the target's name is needed again to turn it back into a file name. Listing and
 * id lookup share one prefix and one suffix test, which keeps the two directions in agreement.
 */
#include "history/beside_copies.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "envfile/content_hash.h"
#include "envfile/local_stamp.h"
#include "history/folder_names.h"
#include "posix/at_file.h"
#include "posix/file_io.h"
#include "posix/file_time.h"

namespace tessary {
namespace {

constexpr std::string_view kIdPrefix = "beside-";
std::string prefix_of(std::string_view target_name) { return "." + std::string(target_name) + ".backup-"; }

}  // namespace

bool is_beside_copy_name(std::string_view name, std::string_view target_name) {
  const std::string prefix = prefix_of(target_name);
  return name.starts_with(prefix) && is_stamp_suffix(name.substr(prefix.size()));
}

std::optional<std::string> beside_copy_name(std::string_view id, std::string_view target_name) {
  if (!id.starts_with(kIdPrefix)) return std::nullopt;
  const std::string_view suffix = id.substr(kIdPrefix.size());
  // Without this test, any text after "beside-" would end up in the file name.
  if (!is_stamp_suffix(suffix)) return std::nullopt;
  return prefix_of(target_name) + std::string(suffix);
}

std::expected<std::string, AppError> read_beside_copy(int folder, const std::string& name) {
  return read_regular_at(folder, name);
}

std::expected<std::vector<BesideCopy>, AppError> beside_copies(int folder, std::string_view target_name) {
  auto names = folder_names(folder);
  if (!names) return std::unexpected(names.error());
  std::vector<BesideCopy> copies;
  const std::string prefix = prefix_of(target_name);
  for (const std::string& name : *names) {
    if (!is_beside_copy_name(name, target_name)) continue;
    const auto st = status_at(folder, name);
    // An entry that has vanished, is no regular file or cannot be read is left out; only a failure
    // to list the folder fails the call.
    if (!st || !S_ISREG(st->st_mode)) continue;
    auto bytes = read_beside_copy(folder, name);
    if (!bytes) continue;
    // For target ".env", "..env.backup-20250314093015" gets the id "beside-20250314093015". Size
    // and hash both come from the bytes just read, the time from the earlier status.
    copies.push_back({std::string(kIdPrefix) + name.substr(prefix.size()), name, millis_since_epoch(st->st_mtim),
                      bytes->size(), content_hash(*bytes)});
  }
  return copies;
}

}  // namespace tessary
