/*
 * Turns the JSON `options` argument into a WriteOptions, or into the text of the first thing wrong
 * with it. decode_write_options picks the object or the array form and hands single members to
 * small helpers, which write into the result only after their value has passed. Checks stop at the
 * first failure, so their order decides which message the page gets when several members are bad.
 */
#include "wire/write_options_decode.h"

#include "wire/value_text.h"

namespace tessary {
namespace {

constexpr std::string_view kField = "createBackup";
constexpr std::string_view kHistoryField = "keepHistory";

std::expected<bool, std::string> boolean_field(const InputJson& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type_text(value, "a boolean"));
  return value.get<bool>();
}

// An optional boolean member: absent leaves `flag` as it is.
std::expected<void, std::string> optional_flag(const InputJson& object, std::string_view key, bool& flag) {
  const auto it = object.find(key);
  if (it == object.end()) return {};
  auto value = boolean_field(*it);
  if (!value) return std::unexpected(value.error());
  flag = *value;
  return {};
}

// Works like optional_flag: an absent key keeps the default already in `kept`, and a failure
// leaves it unwritten. A number written as 2.0 is a float to the parser and is refused as not an
// integer.
std::expected<void, std::string> versions_kept(const InputJson& object, std::uint32_t& kept) {
  const auto it = object.find("versionsKept");
  if (it == object.end()) return {};
  if (!it->is_number_integer()) return std::unexpected(invalid_type_text(*it, "an integer"));
  // Read as signed 64-bit so that the range test sees negatives: -5 stays -5. An unsigned value
  // past the signed maximum turns negative here and is refused as well. Once 1 to 1000 holds, the
  // narrowing cast cannot lose anything.
  const auto count = it->get<std::int64_t>();
  if (count < 1 || count > 1000) {
    return std::unexpected("invalid value: " + unexpected_text(*it) + ", expected 1 to 1000 versions");
  }
  kept = static_cast<std::uint32_t>(count);
  return {};
}

}  // namespace

std::expected<WriteOptions, std::string> decode_write_options(const InputJson& value,
                                                              bool create_backup_repeated) {
  if (value.is_object()) {
    WriteOptions options;
    const auto it = value.find(kField);
    // A page that keeps history need not name the old backup at all.
    if (it == value.end() && !value.contains(kHistoryField)) {
      return std::unexpected("missing field `" + std::string(kField) + "`");
    }
    if (it != value.end()) {
      auto flag = boolean_field(*it);
      if (!flag) return std::unexpected(flag.error());
      // Comes after the type check, so "yes" followed by a second createBackup is reported as a
      // wrong type, not as a duplicate.
      if (create_backup_repeated) return std::unexpected("duplicate field `" + std::string(kField) + "`");
      options.create_backup = *flag;
    }
    if (auto ok = optional_flag(value, kHistoryField, options.keep_history); !ok) return std::unexpected(ok.error());
    if (auto ok = versions_kept(value, options.versions_kept); !ok) return std::unexpected(ok.error());
    if (auto ok = optional_flag(value, "replaceReadOnly", options.replace_read_only); !ok) {
      return std::unexpected(ok.error());
    }
    return options;
  }
  if (value.is_array()) {
    if (value.empty()) {
      return std::unexpected(std::string("invalid length 0, expected struct WriteOptions with 1 element"));
    }
    // The element is judged before the length: ["yes", true] reports the string, while [true,
    // true] reports length 2.
    auto flag = boolean_field(value.front());
    if (!flag) return std::unexpected(flag.error());
    if (value.size() > 1) {
      return std::unexpected("invalid length " + std::to_string(value.size()) +
                             ", expected fewer elements in array");
    }
    // The members not named here keep the defaults that WriteOptions gives them.
    return WriteOptions{.create_backup = *flag};
  }
  return std::unexpected(invalid_type_text(value, "struct WriteOptions"));
}

}  // namespace tessary
