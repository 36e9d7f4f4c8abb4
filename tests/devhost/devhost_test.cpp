// Drives the real tessary-devhost binary over HTTP: start on a free port,
// read the listening line, send requests, stop it with SIGTERM. Every wait
// is bounded, so a hung devhost fails the test instead of hanging it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <regex>
#include <string>
#include <thread>

#include "guard/fixture.h"
#include "wire/json.h"

namespace tessary {
namespace {

using test::TempTree;
using namespace std::chrono_literals;

class DevhostProcess {
 public:
  DevhostProcess() {
    int out[2];
    if (::pipe(out) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(TESSARY_DEVHOST, TESSARY_DEVHOST, "--port", "0", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    stdout_ = out[0];
    const std::string line = read_line(10s);
    std::smatch match;
    if (std::regex_match(line, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+)\n)"))) {
      port_ = std::stoi(match[1]);
    } else {
      ADD_FAILURE() << "no listening line, got: " << line;
    }
  }

  ~DevhostProcess() {
    if (pid_ > 0 && !stopped_) stop();
    if (stdout_ >= 0) ::close(stdout_);
  }
  DevhostProcess(const DevhostProcess&) = delete;
  DevhostProcess& operator=(const DevhostProcess&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(5s);
    client.set_read_timeout(20s);
    client.set_write_timeout(20s);
    return client;
  }

  // SIGTERM, then up to 10 s for a clean exit (SIGKILL after). The exit
  // status, or -1 when it had to be killed.
  int stop() {
    stopped_ = true;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(10ms);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    ADD_FAILURE() << "devhost did not stop on SIGTERM";
    return -1;
  }

 private:
  std::string read_line(std::chrono::milliseconds timeout) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!line.ends_with('\n')) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{stdout_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char c;
      if (::read(stdout_, &c, 1) != 1) break;
      line.push_back(c);
    }
    return line;
  }

  pid_t pid_ = -1;
  int stdout_ = -1;
  int port_ = 0;
  bool stopped_ = false;
};

struct Reply {
  int status = 0;
  std::string body;
};

Reply invoke(const DevhostProcess& host, const std::string& body, const httplib::Headers& headers = {},
             const std::string& content_type = "application/json") {
  auto client = host.client();
  const auto res = client.Post("/invoke", headers, body, content_type);
  if (!res) {
    ADD_FAILURE() << "no response to " << body << ": " << httplib::to_string(res.error());
    return {};
  }
  return {res->status, res->body};
}

std::string json_string(const std::string& text) { return json_text(Json(text)); }

TEST(Devhost, AnswersTheCommandsWithTheirExactShapes) {
  TempTree tree;
  const std::string file = tree.file("app/.env", "A=1\n");
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);

  const struct {
    std::string body;
    int status;
    std::string answer;
  } cases[] = {
      // Before any scan, even an existing file is refused.
      {R"({"cmd":"read_env_file","path":)" + json_string(file) + "}", 400, R"({"type":"InvalidRootPath"})"},
      {R"({"cmd":"cancel_scan","extra":[1,2]})", 200, "null"},
      {R"({"cmd":"Cancel_Scan"})", 400, json_string("command Cancel_Scan not found")},
      {R"({"cmd":"cancel_scan "})", 400, json_string("command cancel_scan  not found")},
      {R"({"cmd":"read_env_file"})", 400,
       json_string("invalid args `path` for command `read_env_file`: command read_env_file missing required key path")},
      {R"({"cmd":"write_env_file","path":"/x","content":"","options":{"createBackup":1}})", 400,
       json_string("invalid args `options` for command `write_env_file`: invalid type: integer `1`, expected a boolean")},
      {R"({"cmd":"scan_env_files","rootPath":null})", 400,
       json_string("invalid args `rootPath` for command `scan_env_files`: invalid type: null, expected a string")},
  };
  for (const auto& c : cases) {
    const Reply reply = invoke(host, c.body);
    EXPECT_EQ(reply.status, c.status) << c.body;
    EXPECT_EQ(reply.body, c.answer) << c.body;
  }

  const Reply scan = invoke(host, R"({"cmd":"scan_env_files","rootPath":)" + json_string(tree.root()) + "}");
  ASSERT_EQ(scan.status, 200) << scan.body;
  EXPECT_EQ(Json::parse(scan.body)["groups"][0]["envFiles"][0]["absolutePath"], file);

  const Reply read = invoke(host, R"({"cmd":"read_env_file","path":)" + json_string(file) + "}");
  ASSERT_EQ(read.status, 200) << read.body;
  EXPECT_EQ(Json::parse(read.body)["lines"][0], Json::parse(R"({"kind":"kv","key":"A","value":"1","hasExport":false,"raw":"A=1"})"));

  const Reply write = invoke(host, R"({"cmd":"write_env_file","path":)" + json_string(file) +
                                       R"(,"content":"A=2\n","options":{"createBackup":false}})");
  EXPECT_EQ(write.status, 200);
  EXPECT_EQ(write.body, "null");
  EXPECT_EQ(TempTree::read(file), "A=2\n");

  EXPECT_EQ(host.stop(), 0);
}

TEST(Devhost, BodiesThatAreNotCallsGetAJsonString) {
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  const std::string bodies[] = {"", "nonsense", "[]", "\"cancel_scan\"", R"({"cmd":5})", "{\"cmd\":\"\xFF\"}",
                                R"({"cmd":"cancel_scan","x":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}"};
  for (const auto& body : bodies) {
    const Reply reply = invoke(host, body);
    EXPECT_EQ(reply.status, 400) << body.substr(0, 40);
    const Json answer = Json::parse(reply.body, nullptr, false);
    EXPECT_TRUE(answer.is_string()) << reply.body;
  }
  // Still serving after all of that.
  EXPECT_EQ(invoke(host, R"({"cmd":"cancel_scan"})").status, 200);
}

TEST(Devhost, RefusesForeignOriginsAndBodiesThatAreNotJson) {
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  const std::string cancel = R"({"cmd":"cancel_scan"})";
  const struct {
    httplib::Headers headers;
    std::string content_type;
    int status;
  } cases[] = {
      {{}, "application/json", 200},
      {{}, "application/json; charset=utf-8", 200},
      {{}, "Application/JSON", 200},
      {{{"Origin", host.origin()}}, "application/json", 200},
      {{{"Origin", "http://localhost:" + std::to_string(host.port())}}, "application/json", 403},
      {{{"Origin", "http://127.0.0.1:1"}}, "application/json", 403},
      {{{"Origin", "null"}}, "application/json", 403},
      {{{"Origin", host.origin()}, {"Origin", "http://evil.example"}}, "application/json", 403},
      {{}, "text/plain", 403},
      {{}, "application/x-www-form-urlencoded", 403},
      {{}, "multipart/form-data; boundary=x", 403},
      {{}, "application/jsonx", 403},
      {{}, "", 403},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(invoke(host, cancel, c.headers, c.content_type).status, c.status) << c.content_type;
  }

  auto client = host.client();
  EXPECT_EQ(client.Post("/other", cancel, "application/json")->status, 404);
  EXPECT_EQ(client.Get("/invoke")->status, 404);
  EXPECT_EQ(client.Get("/no/such/page")->status, 404);
  EXPECT_EQ(client.Get("/", {{"Origin", "http://evil.example"}})->status, 403);
  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_TRUE(page->get_header_value("Content-Type").starts_with("text/html"));
}

TEST(Devhost, RefusesOversizedBodies) {
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(host.port()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string head =
      "POST /invoke HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Content-Length: 1000000000\r\n\r\n{";
  ASSERT_EQ(::send(sock, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  std::string response;
  char buf[512];
  pollfd p{sock, POLLIN, 0};
  while (::poll(&p, 1, 10'000) > 0) {
    const ssize_t n = ::recv(sock, buf, sizeof buf, 0);
    if (n <= 0) break;
    response.append(buf, static_cast<std::size_t>(n));
    if (response.find("\r\n\r\n") != std::string::npos) break;
  }
  ::close(sock);
  EXPECT_TRUE(response.starts_with("HTTP/1.1 413")) << response;
}

TEST(Devhost, ServesACancelWhileAScanRuns) {
  TempTree tree;
  for (int i = 0; i < 500; ++i) tree.file("app/.env." + std::to_string(i), "");
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  for (int round = 0; round < 3; ++round) {
    auto scan = std::async(std::launch::async, [&] {
      return invoke(host, R"({"cmd":"scan_env_files","rootPath":)" + json_string(tree.root()) + "}");
    });
    std::this_thread::sleep_for(5ms);
    const Reply cancel = invoke(host, R"({"cmd":"cancel_scan"})");
    EXPECT_EQ(cancel.status, 200);
    EXPECT_EQ(cancel.body, "null");
    ASSERT_EQ(scan.wait_for(30s), std::future_status::ready);
    const Reply scanned = scan.get();
    // The cancel may land before the scan starts (which clears it) or
    // during the walk; either way the scan gets its one answer.
    if (scanned.status == 400) {
      EXPECT_EQ(scanned.body, R"({"type":"ScanCanceled"})");
    } else {
      EXPECT_EQ(scanned.status, 200) << scanned.body;
    }
  }
  EXPECT_EQ(host.stop(), 0);
}

}  // namespace
}  // namespace tessary
