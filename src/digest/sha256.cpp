#include "digest/sha256.h"

#include <gcrypt.h>

#include <array>

namespace tessary {
namespace {

// libgcrypt must be told once, before its first use, that nobody here needs
// its locked "secure" memory. It is the digest the web engine already loads,
// so hashing maps no crypto library of its own into the process.
void ready_gcrypt() {
  static const bool ready = [] {
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)ready;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  ready_gcrypt();
  constexpr std::size_t kLength = 32;
  std::array<unsigned char, kLength> digest{};
  // A one-shot digest over memory: it cannot fail for a built-in algorithm.
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), bytes.data(), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * kLength);
  for (const unsigned char byte : digest) {
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
  }
  return out;
}

}  // namespace tessary
