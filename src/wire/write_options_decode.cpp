#include "wire/write_options_decode.h"

#include "wire/value_text.h"

namespace tessary {
namespace {

constexpr std::string_view kField = "createBackup";

std::expected<bool, std::string> boolean_field(const InputJson& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type_text(value, "a boolean"));
  return value.get<bool>();
}

}  // namespace

std::expected<WriteOptions, std::string> decode_write_options(const InputJson& value,
                                                              bool create_backup_repeated) {
  if (value.is_object()) {
    const auto it = value.find(kField);
    if (it == value.end()) return std::unexpected("missing field `" + std::string(kField) + "`");
    auto flag = boolean_field(*it);
    if (!flag) return std::unexpected(flag.error());
    if (create_backup_repeated) return std::unexpected("duplicate field `" + std::string(kField) + "`");
    return WriteOptions{*flag};
  }
  if (value.is_array()) {
    if (value.empty()) {
      return std::unexpected(std::string("invalid length 0, expected struct WriteOptions with 1 element"));
    }
    auto flag = boolean_field(value.front());
    if (!flag) return std::unexpected(flag.error());
    if (value.size() > 1) {
      return std::unexpected("invalid length " + std::to_string(value.size()) +
                             ", expected fewer elements in array");
    }
    return WriteOptions{*flag};
  }
  return std::unexpected(invalid_type_text(value, "struct WriteOptions"));
}

}  // namespace tessary
