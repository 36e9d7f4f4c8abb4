#include "shell/page_origin.h"

namespace tessary::shell {

bool is_page_uri(std::string_view uri) {
  if (!uri.starts_with(kPageOrigin)) return false;
  // The origin must end where the host ends: "tessary://localhost.evil/",
  // "tessary://localhost:8/" and "tessary://localhost@x/" are other origins.
  const std::string_view rest = uri.substr(kPageOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace tessary::shell
