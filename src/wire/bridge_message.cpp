/*
 * Runs the bounded parse, checks the object's shape and its top-level keys, then moves the parsed
 * tree into the message.
 */
#include "wire/bridge_message.h"

#include <utility>

namespace tessary {

std::expected<BridgeMessage, std::string> read_bridge_message(std::string_view text) {
  auto parsed = parse_bounded_json(text);
  if (!parsed) return std::unexpected("invalid message: " + parsed.error());

  InputJson& value = parsed->value;
  const auto cmd = value.is_object() ? value.find("cmd") : value.end();
  if (!value.is_object() || cmd == value.end() || !cmd->is_string()) {
    return std::unexpected(std::string(R"(invalid message: expected a JSON object with a string "cmd")"));
  }
  for (const auto& where : parsed->repeated_keys) {
    // "/cmd" has an empty parent and is refused; "/options/createBackup" has the parent "/options"
    // and is passed on with the message.
    if (where.parent_pointer().empty()) {
      return std::unexpected("invalid message: key `" + where.back() + "` appears more than once");
    }
  }
  // The name is copied out before value is moved from, since cmd points into value.
  std::string name = cmd->get<std::string>();
  return BridgeMessage{std::move(name), std::move(value), std::move(parsed->repeated_keys)};
}

}  // namespace tessary
