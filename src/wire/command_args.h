#pragma once
// Argument decoding for the dispatcher: each argument is looked up by key
// among the message's members; a failure comes back as the whole text the
// page receives:
//   invalid args `<key>` for command `<cmd>`: <detail>
// with <detail> "command <cmd> missing required key <key>" for an absent key
// and the decoder's message otherwise.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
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

// A WriteOptions argument (wire/write_options_decode.h).
std::expected<WriteOptions, std::string> write_options_arg(const BridgeMessage& message,
                                                           std::string_view key);

}  // namespace tessary
