#pragma once
// The secret of one devhost run. The devhost listens on loopback, where every
// account on the machine can reach it; only whoever was handed this token
// (through the announced line) may use the dispatcher.

#include <expected>
#include <string>
#include <string_view>

namespace tessary::devhost {

class AccessToken {
 public:
  // 128 bits from the kernel's random source (getrandom), as 32 lower-case
  // hex digits. Fails with the OS error text when no random bytes come.
  static std::expected<AccessToken, std::string> generate();

  const std::string& text() const { return text_; }

  // True when `candidate` is the token. The time taken does not depend on
  // where the two differ, so probing cannot guess it digit by digit; only the
  // length, which is no secret, decides early.
  bool matches(std::string_view candidate) const;

 private:
  explicit AccessToken(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

}  // namespace tessary::devhost
