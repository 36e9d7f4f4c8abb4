/*
 * Deduplicates on raw bytes before converting, so two folders whose lossy texts match still count
 * separately.
 */
#include "scanner/skipped_folders.h"

#include "wire/path_text.h"

namespace tessary {

void SkippedFolders::note(std::string_view folder) {
  if (!seen_.emplace(folder).second) return;
  if (listed_.size() < kListed) listed_.push_back(lossy_utf8(folder));
}

}  // namespace tessary
