/*
 * Builds the notice for a changed file, its path made valid UTF-8 for JSON.
 */
#include "commands/notices.h"

#include "wire/json.h"
#include "wire/path_text.h"

namespace tessary {

std::string file_changed_notice(std::string_view path) {
  Json notice = Json::object();
  notice["type"] = "fileChanged";
  notice["path"] = lossy_utf8(path);
  return notice.dump();
}

}  // namespace tessary
