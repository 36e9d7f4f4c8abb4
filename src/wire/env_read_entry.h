#pragma once
// One file's answer in a read of many files: its document, or why it has
// none. Kept apart from the single-file records since only the batch read
// makes it.

#include <expected>
#include <string>

#include "wire/json.h"
#include "wire/records.h"

namespace tessary {

struct EnvReadEntry {
  std::string path;  // exactly as the page sent it (bytes; text only in JSON)
  std::expected<EnvDocument, AppError> outcome;
  friend bool operator==(const EnvReadEntry&, const EnvReadEntry&) = default;
};

// {"path", "document"} when the file was read, {"path", "error"} when not;
// the document and the error as their own to_json writes them.
void to_json(Json& out, const EnvReadEntry& entry);

}  // namespace tessary
