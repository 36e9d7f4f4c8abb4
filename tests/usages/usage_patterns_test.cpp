/*
 * Runs find_variable_reads over short snippets, one table per language family, and checks which
 * variable names it reports and at which offsets. Each row goes through reads_in, which flattens
 * the reported reads into one string, and check_table compares that string with the row's
 * expectation. Rows that expect an empty string matter as much as the others, since they fix what
 * must not count as a read. Shell and Dockerfile rows also depend on a set of known names, which
 * the other languages are tested without. The last test covers language_of, which picks the
 * language from a file name.
 */
#include "usages/usage_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessary {
namespace {

struct Case {
  SourceLanguage language;
  std::string text;
  std::string expected;  // "NAME@offset" per read, space-separated
};

// Joins the reads in the order they were reported, without sorting, so a row checks order as well
// as names and offsets. No reads give an empty string, and two give text such as "A@13 B@32".
std::string reads_in(SourceLanguage language, const std::string& text, const NameSet& names = {}) {
  std::vector<VariableRead> reads;
  find_variable_reads(language, text, names, reads);
  std::string out;
  for (const VariableRead& read : reads) {
    out += (out.empty() ? "" : " ") + std::string(read.name) + "@" + std::to_string(read.offset);
  }
  return out;
}

// A failed row prints its snippet and the loop goes on, so one run shows every row that broke.
void check_table(const std::vector<Case>& table, const NameSet& names = {}) {
  for (const Case& c : table) EXPECT_EQ(reads_in(c.language, c.text, names), c.expected) << c.text;
}

using L = SourceLanguage;

// The offset is that of the first character of the name, not of the expression or the quote:
// "process.env." takes bytes 0 to 11, so API_KEY is at 12. In a destructuring, the name on the
// object counts and not the local one, so "B: b" reports B; a default value is skipped and
// "...rest" reports nothing.
TEST(UsagePatterns, JavaScriptAndTypeScript) {
  check_table({
      {L::JavaScript, "process.env.API_KEY", "API_KEY@12"},
      {L::JavaScript, "x = process.env[\"API_KEY\"];", "API_KEY@17"},
      {L::JavaScript, "x = process.env['API_KEY'];", "API_KEY@17"},
      {L::JavaScript, "x = process.env[`API_KEY`];", "API_KEY@17"},
      {L::JavaScript, "process.env?.A ?? process.env . B", "A@13 B@32"},
      {L::JavaScript, "const { A, B: b, C = 'x', ...rest } = process.env;", "A@8 B@11 C@17"},
      {L::JavaScript, "let {\n  DB_URL,\n  'PORT': p,\n} =\n  process.env", "DB_URL@8 PORT@19"},
      {L::JavaScript, "import.meta.env.VITE_URL", "VITE_URL@16"},
      {L::JavaScript, "const { VITE_A } = import.meta.env", "VITE_A@8"},
      {L::JavaScript, "Deno.env.get(\"TOKEN\")", "TOKEN@14"},
      {L::JavaScript, "Bun.env.SECRET", "SECRET@8"},
      {L::JavaScript, "// process.env.IN_COMMENT", "IN_COMMENT@15"},
      // Not reads: other objects, a computed index, a comparison, a call.
      {L::JavaScript, "myprocess.env.A; foo.env.B; env.C; process.environment.D", ""},
      {L::JavaScript, "process.env[name]; process.env['not-a-name']", ""},
      {L::JavaScript, "if ({ A } == process.env) {}; Object.keys(process.env)", ""},
      {L::JavaScript, "process.env.9X", ""},
  });
}

// The callee must match as a whole word, so myenv, configure and envs report nothing although each
// contains or resembles an accepted name. A key that is a variable or an f-string has no fixed
// name to report.
TEST(UsagePatterns, Python) {
  check_table({
      {L::Python, "os.environ[\"DATABASE_URL\"]", "DATABASE_URL@12"},
      {L::Python, "os.environ.get('DEBUG', '0')", "DEBUG@16"},
      {L::Python, "os.getenv(\"HOME_DIR\")", "HOME_DIR@11"},
      {L::Python, "from os import environ\nenviron['A']", "A@32"},
      {L::Python, "env(\"SECRET_KEY\")", "SECRET_KEY@5"},
      {L::Python, "env.str(\"A\"), env.bool( 'B' ), env.list(\"C\", default=[])", "A@9 B@25 C@41"},
      {L::Python, "config('EMAIL_HOST', default='x')", "EMAIL_HOST@8"},
      {L::Python, "# os.getenv('COMMENTED')", "COMMENTED@13"},
      {L::Python, "environ[key]; getenv(f'{x}'); myenv('A'); configure('B'); envs('C')", ""},
  });
}

// The same call can count in one language and not in another: a bare getenv is a read in PHP,
// while Go needs the "os." in front and refuses "xos.". Setenv writes, so it is no read.
TEST(UsagePatterns, GoRubyPhp) {
  check_table({
      {L::Go, "os.Getenv(\"PORT\")", "PORT@11"},
      {L::Go, "v, ok := os.LookupEnv(`TOKEN`)", "TOKEN@23"},
      {L::Go, "Getenv(\"A\"); xos.Getenv(\"B\"); os.Setenv(\"C\", v)", ""},
      {L::Ruby, "ENV[\"RAILS_ENV\"]", "RAILS_ENV@5"},
      {L::Ruby, "ENV['A'] || ENV.fetch(\"B\") || ENV.fetch 'C', 1", "A@5 B@23 C@41"},
      {L::Ruby, "MYENV['A']; ENV[key]", ""},
      {L::Php, "getenv('DB_HOST')", "DB_HOST@8"},
      {L::Php, "$_ENV['A']; $_SERVER[\"B\"]; env('C', 'default')", "A@7 B@22 C@32"},
      {L::Php, "$env('A'); _ENV['B']; $_GET['C']", ""},
  });
}

// System.getenv() without an argument reads the whole environment and names no variable, so it
// reports nothing.
TEST(UsagePatterns, JavaKotlinRustCSharpPrisma) {
  check_table({
      {L::JavaKotlin, "System.getenv(\"JAVA_HOME\")", "JAVA_HOME@15"},
      {L::JavaKotlin, "val x = System.getenv( \"A\" ) ?: \"\"", "A@24"},
      {L::JavaKotlin, "getenv(\"A\"); System.getenv()", ""},
      {L::Rust, "env::var(\"RUST_LOG\")", "RUST_LOG@10"},
      {L::Rust, "std::env::var(\"A\"); std::env::var_os(\"B\")", "A@15 B@38"},
      {L::Rust, "env!(\"CARGO_PKG\"); option_env!(\"OPT\")", "CARGO_PKG@6 OPT@32"},
      {L::Rust, "dotenvy::var(\"DOT\")", "DOT@14"},
      {L::Rust, "env::args(); myenv!(\"A\"); dotenvy::dotenv()", ""},
      {L::CSharp, "Environment.GetEnvironmentVariable(\"ASPNET\")", "ASPNET@36"},
      {L::Prisma, "url = env(\"DATABASE_URL\")", "DATABASE_URL@11"},
      {L::Prisma, "url = \"postgres://x\"", ""},
  });
}

TEST(UsagePatterns, ComposeReadsEveryReferenceShellOnlyNamesOfTheEnvFiles) {
  check_table({
      {L::Compose, "image: \"app:${TAG}\"", "TAG@14"},
      {L::Compose, "- ${PORT:-3000}:80 ${A-x} ${B:?err} ${C?} ${D:+y} ${E+z}", "PORT@4 A@21 B@28 C@38 D@44 E@52"},
      {L::Compose, "command: echo $HOST $$NOT $", "HOST@15"},
      {L::Compose, "${A B} ${1X} ${A:=x}", ""},
  });
  // HOME and PATH are missing from this set, so the shell and Dockerfile rows drop them. The
  // backslash before $PORT keeps it out even though PORT is in the set.
  const NameSet names{"API_KEY", "PORT"};
  check_table({
                  {L::Shell, "curl -H \"$API_KEY\" localhost:${PORT}", "API_KEY@10 PORT@31"},
                  {L::Shell, "echo $HOME $1 $$ \\$PORT", ""},
                  {L::Dockerfile, "ENV X=${PORT:-80}\nRUN echo $API_KEY $PATH", "PORT@8 API_KEY@28"},
              },
              names);
  EXPECT_EQ(reads_in(L::Shell, "echo $API_KEY"), "");  // no env file sets anything
}

// An extension needs a name before it, so ".ts" has no language. YAML is judged by the file's
// name: compose.yaml is Compose, values.yaml is nothing.
TEST(UsagePatterns, LanguageByFileName) {
  const std::vector<std::pair<std::string, SourceLanguage>> table{
      {"app.ts", L::JavaScript},       {"a.test.tsx", L::JavaScript},  {"x.mjs", L::JavaScript},
      {"App.vue", L::JavaScript},      {"manage.py", L::Python},       {"main.go", L::Go},
      {"config.rb", L::Ruby},          {"index.php", L::Php},          {"Main.java", L::JavaKotlin},
      {"build.gradle.kts", L::JavaKotlin}, {"main.rs", L::Rust},      {"Program.cs", L::CSharp},
      {"schema.prisma", L::Prisma},    {"compose.yaml", L::Compose},   {"docker-compose.prod.yml", L::Compose},
      {"Dockerfile", L::Dockerfile},   {"Dockerfile.dev", L::Dockerfile}, {"api.Dockerfile", L::Dockerfile},
      {"deploy.sh", L::Shell},         {"README.md", L::None},         {"package.json", L::None},
      {"values.yaml", L::None},        {".ts", L::None},               {"Makefile", L::None},
  };
  for (const auto& [name, language] : table) EXPECT_EQ(language_of(name), language) << name;
}

}  // namespace
}  // namespace tessary
