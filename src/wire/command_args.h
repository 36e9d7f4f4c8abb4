#pragma once
// Argument decoding for the dispatcher: each argument is looked up by key
// among the message's members, a command's arguments in the order it lists
// them (decode_args); a failure comes back as the whole text the page
// receives:
//   invalid args `<key>` for command `<cmd>`: <detail>
// with <detail> "command <cmd> missing required key <key>" for an absent key
// and the decoder's message otherwise.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "wire/bridge_message.h"
#include "wire/records.h"

namespace tessary {

// "command <name> not found", the name exactly as received.
std::string command_not_found_text(std::string_view name);

// A string argument; a value of any other type (null included) is
// "invalid type: <value>, expected a string".
std::expected<std::string, std::string> string_arg(const BridgeMessage& message, std::string_view key);

// An array of strings, in order. A value that is not an array is
// "invalid type: <value>, expected a sequence"; the first element that is not
// a string, "invalid type: <element>, expected a string".
std::expected<std::vector<std::string>, std::string> string_list_arg(const BridgeMessage& message,
                                                                     std::string_view key);

// An optional content hash: absent is nullopt; present, it must be a string
// "sha256:" followed by 64 lower-case hexadecimal digits, else
// "invalid value: <value>, expected a sha256: content hash" (a value that is
// not a string: the usual invalid type text).
std::expected<std::optional<std::string>, std::string> content_hash_arg(const BridgeMessage& message,
                                                                        std::string_view key);

// An optional string: absent is nullopt; present, as string_arg.
std::expected<std::optional<std::string>, std::string> optional_string_arg(const BridgeMessage& message,
                                                                           std::string_view key);

// A WriteOptions argument (wire/write_options_decode.h).
std::expected<WriteOptions, std::string> write_options_arg(const BridgeMessage& message,
                                                           std::string_view key);

// One argument of a command: the key it is found under and its decoder (one
// of the above).
template <class T>
struct ArgSpec {
  std::string_view key;
  std::expected<T, std::string> (*decode)(const BridgeMessage& message, std::string_view key);
};

// The arguments by kind, as a command lists them: arg::text("path").
namespace arg {
constexpr ArgSpec<std::string> text(std::string_view key) { return {key, &string_arg}; }
constexpr ArgSpec<std::vector<std::string>> texts(std::string_view key) { return {key, &string_list_arg}; }
constexpr ArgSpec<std::optional<std::string>> content_hash(std::string_view key) { return {key, &content_hash_arg}; }
constexpr ArgSpec<std::optional<std::string>> optional_text(std::string_view key) {
  return {key, &optional_string_arg};
}
constexpr ArgSpec<WriteOptions> write_options(std::string_view key) { return {key, &write_options_arg}; }
}  // namespace arg

// Every argument of a command, decoded in the order given: their values in
// that order, or the text of the first that fails (those after it are not
// looked at).
inline std::expected<std::tuple<>, std::string> decode_args(const BridgeMessage& /*message*/) {
  return std::tuple<>();
}

template <class T, class... Rest>
std::expected<std::tuple<T, Rest...>, std::string> decode_args(const BridgeMessage& message, const ArgSpec<T>& first,
                                                               const ArgSpec<Rest>&... rest) {
  auto value = first.decode(message, first.key);
  if (!value) return std::unexpected(std::move(value.error()));
  auto others = decode_args(message, rest...);
  if (!others) return std::unexpected(std::move(others.error()));
  return std::tuple_cat(std::tuple<T>(std::move(*value)), std::move(*others));
}

}  // namespace tessary
