/*
 * Turns a path's raw bytes into an identifier, without normalising them.
 */
#include "guard/path_id.h"

#include "digest/sha256.h"

namespace tessary {

std::string hash_path(std::string_view path_bytes) { return sha256_hex(path_bytes); }

}  // namespace tessary
