// Placeholder until the env file store lands: answers with an error value.
#include "envfile/env_reader.h"
#include "envfile/env_writer.h"

namespace tessary {
std::expected<void, AppError> write_env_file(AppState&, std::string_view, std::string_view, const WriteOptions&) {
  return std::unexpected(AppError::io("write_env_file is not available yet"));
}
}  // namespace tessary
