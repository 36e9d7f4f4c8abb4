/*
 * Converts records to Json and compares the written text with exact expected strings, since key
 * order and null values are part of what the receiving side sees. The first test takes the records
 * one at a time, the second nests them in scan results and documents, and the last two cover
 * values that are easily damaged on the way out: 64-bit numbers at their limits and text that is
 * not UTF-8.
 */
#include "wire/json.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Every field is fixed, so the expected texts can spell the record out and two calls give equal
// records.
EnvFileRef sample_file() {
  return EnvFileRef{std::string(64, 'a'), "/p/app/.env", ".env", "/p/app", 12, 1700000000123};
}

// Exact texts show both the key order and that every key is present.
TEST(RecordJson, WritesKeysInWireOrder) {
  // A kv line without raw text still has the key, as null. Errors differ: they leave out the path
  // when none is known. The count of skipped folders is a number of its own and not the length of
  // the list, as 31 beside two paths shows. Some texts use the R"x( delimiter because a message
  // ending in "(os error 2)" contains )" and would end a plain raw string early.
  const struct {
    Json value;
    std::string_view text;
  } cases[] = {
      {Json(EnvLine{BlankLine{}}), R"({"kind":"blank"})"},
      {Json(EnvLine{CommentLine{"# hi"}}), R"({"kind":"comment","raw":"# hi"})"},
      {Json(EnvLine{UnknownLine{"???"}}), R"({"kind":"unknown","raw":"???"})"},
      {Json(EnvLine{KvLine{"A", "1", true, "export A=1"}}),
       R"({"kind":"kv","key":"A","value":"1","hasExport":true,"raw":"export A=1"})"},
      {Json(EnvLine{KvLine{"A", "", false, std::nullopt}}),
       R"({"kind":"kv","key":"A","value":"","hasExport":false,"raw":null})"},
      {Json(sample_file()),
       R"({"id":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","absolutePath":"/p/app/.env",)"
       R"("fileName":".env","folderPath":"/p/app","size":12,"modifiedAt":1700000000123})"},
      {Json(ScanResult{"/p", {}, {}, 0}), R"({"rootPath":"/p","groups":[],"skipped":[],"skippedCount":0})"},
      {Json(ScanResult{"/p", {}, {"/p/a", "/p/b"}, 31}),
       R"({"rootPath":"/p","groups":[],"skipped":["/p/a","/p/b"],"skippedCount":31})"},
      {Json(ProjectGroup{"g", "app", "/p/app", {}, {}}),
       R"({"id":"g","name":"app","rootPath":"/p/app","envFiles":[],"projectFiles":[]})"},
      {Json(ProjectGroup{"g", "app", "/p/app", {}, {"package.json", "docker-compose.yaml"}}),
       R"({"id":"g","name":"app","rootPath":"/p/app","envFiles":[],"projectFiles":["package.json","docker-compose.yaml"]})"},
      {Json(AppError::invalid_root_path()), R"({"type":"InvalidRootPath"})"},
      {Json(AppError::path_not_allowed()), R"({"type":"PathNotAllowed"})"},
      {Json(AppError::scan_canceled()), R"({"type":"ScanCanceled"})"},
      {Json(AppError::file_changed()), R"({"type":"FileChanged","reason":"changedOnDisk"})"},
      {Json(AppError::io("the system gives no file watch")),
       R"x({"type":"IoError","message":"the system gives no file watch","reason":"other"})x"},
      {Json(AppError::from_errno(ENOENT, "/p/.env")),
       R"x({"type":"IoError","message":"No such file or directory (os error 2)","reason":"notFound","path":"/p/.env"})x"},
      {Json(concerning(AppError::from_errno(EROFS), "/p/\xff")),
       R"x({"type":"IoError","message":"Read-only file system (os error 30)","reason":"readOnlyFileSystem","path":"/p/�"})x"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_text(c.value), c.text);
}

TEST(RecordJson, ContainersNest) {
  const ScanResult result{"/p", {ProjectGroup{"g", "app", "/p/app", {sample_file(), sample_file()}, {"go.mod"}}}, {}, 0};
  const Json json(result);
  ASSERT_EQ(json["groups"].size(), 1u);
  EXPECT_EQ(json["groups"][0]["envFiles"].size(), 2u);
  EXPECT_EQ(json["groups"][0]["envFiles"][1], Json(sample_file()));
  EXPECT_EQ(json["groups"][0]["projectFiles"], Json::array({"go.mod"}));

  // The 0 after the line ending has no key in the expected text.
  const EnvDocument doc{sample_file(), {BlankLine{}, CommentLine{"#"}}, "sha256:" + std::string(64, 'e'), "\r\n", 0,
                        " \t\r\n#"};
  // In the raw strings \r, \n and \t are a backslash and a letter, which is how JSON writes these
  // control characters.
  EXPECT_EQ(json_text(Json(doc)), R"({"file":)" + json_text(Json(sample_file())) +
                                      R"(,"lines":[{"kind":"blank"},{"kind":"comment","raw":"#"}],)"
                                      R"("contentHash":"sha256:)" + std::string(64, 'e') +
                                      R"(","lineEnding":"\r\n","text":" \t\r\n#"})");
}

TEST(RecordJson, NumbersKeepTheirWidths) {
  EnvFileRef file = sample_file();
  // This value fits neither a signed 64-bit integer nor a double exactly, so a detour through
  // either would change the digits. The time below would likewise be rounded by a double.
  file.size = UINT64_MAX;
  file.modified_at = INT64_MAX;
  const std::string text = json_text(Json(file));
  EXPECT_NE(text.find(R"("size":18446744073709551615)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("modifiedAt":9223372036854775807)"), std::string::npos) << text;
}

TEST(RecordJson, TextThatIsNotUtf8IsReplacedNotThrown) {
  // The single byte 0xFF becomes U+FFFD, the three bytes EF BF BD, and the "#" before it is kept.
  EXPECT_EQ(json_text(Json(EnvLine{CommentLine{"#\xFF"}})), "{\"kind\":\"comment\",\"raw\":\"#\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace tessary
