/*
 * Makes the token by drawing 16 random bytes and spelling them as hex, and checks candidates
 * against that text.
 */
#include "devhost/access_token.h"

#include <openssl/crypto.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tessary::devhost {

std::expected<AccessToken, std::string> AccessToken::generate() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // A call may return fewer bytes than asked: after 10 of 16, the next one asks for 6 at offset
    // 10.
    const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::string("no random bytes: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    // High half first: 0xa3 becomes "a3".
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0f]);
  }
  return AccessToken(std::move(text));
}

bool AccessToken::matches(std::string_view candidate) const {
  // Equal sizes are checked first because the comparison reads text_.size() bytes from both sides.
  return candidate.size() == text_.size() && CRYPTO_memcmp(candidate.data(), text_.data(), text_.size()) == 0;
}

}  // namespace tessary::devhost
