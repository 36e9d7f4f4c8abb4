/*
 * Asks serve_page_path for paths directly, without a web view, and checks status, headers and
 * body. The entry document is also the source of further paths: the assets it names are pulled out
 * of its text and requested in turn. Paths that name nothing served get a plain text 404, which
 * carries the same policy header as a success.
 */
#include "shell/page_server.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "assets/embedded_assets.h"

namespace tessary::shell {
namespace {

TEST(PageServer, ServesTheEntryDocumentAtItsPathAndAtTheRoot) {
  for (const char* path : {"/", "/index.html"}) {
    const PageResponse page = serve_page_path(path);
    EXPECT_EQ(page.status, 200) << path;
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8") << path;
    EXPECT_TRUE(page.body.starts_with("<!doctype html>")) << path;
  }
}

// Whatever the page build produced, every asset the entry document names is
// served, decompressed, with its type.
TEST(PageServer, ServesEveryAssetTheEntryDocumentNames) {
  const std::string entry = serve_page_path("/index.html").body;
  // The raw string needs the delimiter re because the pattern itself contains a parenthesis
  // followed by a quote, which would end a plain one.
  const std::regex named(R"re((?:src|href)="(/assets/[^"]+)")re");
  int count = 0;
  for (auto it = std::sregex_iterator(entry.begin(), entry.end(), named); it != std::sregex_iterator(); ++it) {
    const std::string path = (*it)[1];
    const PageResponse asset = serve_page_path(path);
    EXPECT_EQ(asset.status, 200) << path;
    EXPECT_FALSE(asset.body.empty()) << path;
    const std::string_view type = asset.header("Content-Type");
    EXPECT_TRUE(type.starts_with(path.ends_with(".js") ? "text/javascript" : "text/css")) << path << ": " << type;
    ++count;
  }
  // Also keeps the test from passing when the pattern finds nothing and the loop never runs.
  EXPECT_EQ(count, 2) << entry;
}

TEST(PageServer, AnswersNotFoundForAnyOtherPath) {
  // Lookup is by exact text: case, a doubled slash or a dot-dot segment that would lead to the
  // entry document still gives 404.
  for (const char* path : {"", "/index.htm", "/INDEX.HTML", "/assets/", "/assets/missing.js", "/../index.html",
                           "//index.html", "/shell-page-world.js", "/assets/../index.html"}) {
    const PageResponse page = serve_page_path(path);
    EXPECT_EQ(page.status, 404) << path;
    EXPECT_EQ(page.header("Content-Type"), "text/plain; charset=utf-8") << path;
  }
}

TEST(PageServer, EveryResponseCarriesTheStrictPolicy) {
  // Needs at least two entries in the asset table.
  const std::string script_path(assets::table()[1].path);
  for (const std::string& path : {std::string("/index.html"), script_path, std::string("/nowhere")}) {
    const PageResponse page = serve_page_path(path);
    const std::string_view policy = page.header("Content-Security-Policy");
    EXPECT_EQ(policy, kContentSecurityPolicy) << path;
    EXPECT_EQ(page.header("X-Content-Type-Options"), "nosniff") << path;
  }
  const std::string policy(kContentSecurityPolicy);
  EXPECT_NE(policy.find("default-src 'self'"), std::string::npos);
  // The semicolon is part of the check: a further source after 'self' in this directive would make
  // it fail.
  EXPECT_NE(policy.find("script-src 'self';"), std::string::npos);
  EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos);
  EXPECT_NE(policy.find("frame-src 'none'"), std::string::npos);
}

}  // namespace
}  // namespace tessary::shell
