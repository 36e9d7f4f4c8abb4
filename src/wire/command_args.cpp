/*
 * Decodes single arguments from a message's members into typed values, or into the error text for
 * the page. Decoders reach the value through lookup, which reports an absent key; the two that
 * return an optional test for the key first, so absence becomes nullopt instead of an error. A
 * decoder's own complaint goes through invalid_args, which adds the key and the command. Nothing
 * is kept between calls, and the message is only read.
 */
#include "wire/command_args.h"

#include <algorithm>

#include "wire/value_text.h"
#include "wire/write_options_decode.h"

namespace tessary {
namespace {

std::string invalid_args(const BridgeMessage& message, std::string_view key, std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + message.cmd + "`: " + std::string(detail);
}

// The argument's value, or the missing-key text.
std::expected<const InputJson*, std::string> lookup(const BridgeMessage& message, std::string_view key) {
  const auto it = message.fields.find(key);
  if (it == message.fields.end()) {
    return std::unexpected(invalid_args(
        message, key, "command " + message.cmd + " missing required key " + std::string(key)));
  }
  // The pointer leads into message.fields, so it must not outlive the message.
  return &*it;
}

}  // namespace

std::string command_not_found_text(std::string_view name) {
  return "command " + std::string(name) + " not found";
}

std::expected<std::string, std::string> string_arg(const BridgeMessage& message, std::string_view key) {
  auto value = lookup(message, key);
  // The error from lookup is already the whole text; passing it through invalid_args again would
  // name key and command twice.
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_string()) {
    return std::unexpected(invalid_args(message, key, invalid_type_text(**value, "a string")));
  }
  return (*value)->get<std::string>();
}

std::expected<std::vector<std::string>, std::string> string_list_arg(const BridgeMessage& message,
                                                                     std::string_view key) {
  auto value = lookup(message, key);
  if (!value) return std::unexpected(value.error());
  const InputJson& list = **value;
  if (!list.is_array()) return std::unexpected(invalid_args(message, key, invalid_type_text(list, "a sequence")));
  std::vector<std::string> items;
  items.reserve(list.size());
  for (const auto& item : list) {
    // One wrong element fails the whole list, and the items gathered so far are dropped.
    if (!item.is_string()) return std::unexpected(invalid_args(message, key, invalid_type_text(item, "a string")));
    items.push_back(item.get<std::string>());
  }
  return items;
}

namespace {

bool is_content_hash(std::string_view text) {
  constexpr std::string_view kPrefix = "sha256:";
  // The prefix has 7 characters, so only a text of exactly 71 gets as far as the digit check;
  // "sha256:" alone fails here.
  if (text.size() != kPrefix.size() + 64 || !text.starts_with(kPrefix)) return false;
  return std::all_of(text.begin() + kPrefix.size(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::expected<std::optional<std::string>, std::string> content_hash_arg(const BridgeMessage& message,
                                                                        std::string_view key) {
  // Only a missing key counts as absent. A null goes on to string_arg and fails there as a wrong
  // type.
  if (message.fields.find(key) == message.fields.end()) return std::nullopt;
  auto text = string_arg(message, key);
  if (!text) return std::unexpected(text.error());
  if (!is_content_hash(*text)) {
    // Fetched again because the error text is made from the JSON value, not the decoded string.
    // string_arg has just found the key, so this lookup cannot fail.
    const InputJson& value = **lookup(message, key);
    return std::unexpected(
        invalid_args(message, key, "invalid value: " + unexpected_text(value) + ", expected a sha256: content hash"));
  }
  return std::optional<std::string>(std::move(*text));
}

std::expected<std::optional<std::string>, std::string> optional_string_arg(const BridgeMessage& message,
                                                                           std::string_view key) {
  // As in content_hash_arg, an explicit null is an error, while an empty string is a value and
  // comes back as one.
  if (message.fields.find(key) == message.fields.end()) return std::nullopt;
  auto text = string_arg(message, key);
  if (!text) return std::unexpected(text.error());
  return std::optional<std::string>(std::move(*text));
}

std::expected<WriteOptions, std::string> write_options_arg(const BridgeMessage& message,
                                                           std::string_view key) {
  auto value = lookup(message, key);
  if (!value) return std::unexpected(value.error());
  // For the key "options" this is "/options/createBackup", the form in which the parser lists a
  // repeated member.
  const InputJson::json_pointer field = InputJson::json_pointer() / std::string(key) / "createBackup";
  // The parsed tree holds just the first occurrence of a repeated key, so the repetition shows
  // only in this list and has to be handed to the decoder separately.
  const bool repeated = std::find(message.repeated_keys.begin(), message.repeated_keys.end(), field) !=
                        message.repeated_keys.end();
  auto options = decode_write_options(**value, repeated);
  if (!options) return std::unexpected(invalid_args(message, key, options.error()));
  return *options;
}

}  // namespace tessary
