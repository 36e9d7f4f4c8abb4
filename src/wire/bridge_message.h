#pragma once
// One message from the page: a JSON object whose "cmd" names the command and
// whose other members are the command's arguments.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "wire/bounded_parse.h"

namespace tessary {

struct BridgeMessage {
  std::string cmd;
  InputJson fields;  // the whole object, "cmd" included
  // Members repeated below the top level (the top level has none), e.g.
  // "/options/createBackup"; argument decoders consult it.
  std::vector<InputJson::json_pointer> repeated_keys;
};

// The message, or the text answered in its place, which always begins
// "invalid message: ": text that is not JSON or is nested too deeply, a value
// that is not an object with a string "cmd", or an object that names one key
// twice (an ambiguous message is refused rather than guessed at).
std::expected<BridgeMessage, std::string> read_bridge_message(std::string_view text);

}  // namespace tessary
