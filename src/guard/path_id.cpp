#include "guard/path_id.h"

#include <openssl/evp.h>

#include <array>

#include "wire/path_text.h"

namespace tessary {

std::string hash_path(std::string_view path_bytes) {
  const std::string text = lossy_utf8(path_bytes);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // One-shot EVP digest; SHA-256 over a short buffer cannot fail in practice.
  EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0x0F]);
  }
  return out;
}

}  // namespace tessary
