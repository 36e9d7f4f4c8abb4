/*
 * Turns a finished usage scan into JSON, replacing each place's file index with the path it stands
 * for, so a reader needs no separate file table.
 */
#include "usages/usage_report.h"

namespace tessary {

void to_json(nlohmann::ordered_json& out, const UsageReport& report) {
  using Json = nlohmann::ordered_json;
  // Made an array outright: a default Json is null, and a scan that found nothing must still give
  // [].
  Json variables = Json::array();
  for (const VariableUsages& variable : report.variables) {
    Json places = Json::array();
    for (const UsagePlace& place : variable.places) {
      // at() throws std::out_of_range when the index has no entry in files, where [] would be
      // undefined behaviour.
      places.push_back(Json{{"path", report.files.at(place.file)},
                            {"line", place.line},
                            {"column", place.column},
                            {"text", place.text}});
    }
    variables.push_back(Json{{"name", variable.name}, {"places", std::move(places)}});
  }
  const UsageSkips& s = report.skipped;
  // Keys come out in the order written here, since ordered_json keeps insertion order.
  out = Json{{"rootPath", report.root_path},
             {"variables", std::move(variables)},
             {"filesRead", report.files_read},
             {"skipped", Json{{"tooLarge", s.too_large},
                              {"binary", s.binary},
                              {"symlink", s.symlinks},
                              {"unreadable", s.unreadable},
                              {"vanished", s.vanished},
                              {"folders", s.folders},
                              {"folderCount", s.folder_count}}}};
}

}  // namespace tessary
