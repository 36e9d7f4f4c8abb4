// Drives the real tessary-devhost binary over HTTP: start on a free port,
// read the announced line (port and token), send requests, stop it with
// SIGTERM. Every wait is bounded, so a hung devhost fails the test instead
// of hanging it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "assets/page_headers.h"
#include "support/temp_tree.h"
#include "wire/json.h"

namespace tessary {
namespace {

using test_support::TempTree;
using namespace std::chrono_literals;

class DevhostProcess {
 public:
  // `binary` is the program to run; `uid`, when set, the user it runs as
  // (dropped to in the child before exec).
  explicit DevhostProcess(const std::string& binary = TESSARY_DEVHOST, std::optional<uid_t> uid = std::nullopt) {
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
      if (uid && (::setgroups(0, nullptr) != 0 || ::setresgid(*uid, *uid, *uid) != 0 ||
                  ::setresuid(*uid, *uid, *uid) != 0)) {
        ::_exit(126);
      }
      ::execl(binary.c_str(), binary.c_str(), "--port", "0", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    stdout_ = out[0];
    const std::string line = read_line(10s);
    std::smatch match;
    if (std::regex_match(line, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+)/#token=([0-9a-f]{32})\n)"))) {
      port_ = std::stoi(match[1]);
      token_ = match[2];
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

  pid_t pid() const { return pid_; }
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string origin() const { return "http://" + host(); }
  httplib::Headers auth() const { return {{"Authorization", "Bearer " + token_}}; }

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
  std::string token_;
  bool stopped_ = false;
};

struct Reply {
  int status = 0;
  std::string body;
};

Reply invoke(const DevhostProcess& host, const std::string& body, const httplib::Headers& headers,
             const std::string& content_type = "application/json") {
  auto client = host.client();
  const auto res = client.Post("/invoke", headers, body, content_type);
  if (!res) {
    ADD_FAILURE() << "no response to " << body.substr(0, 80) << ": " << httplib::to_string(res.error());
    return {};
  }
  return {res->status, res->body};
}

// With the token, as the project's own clients send it.
Reply call(const DevhostProcess& host, const std::string& body) { return invoke(host, body, host.auth()); }

std::string json_string(const std::string& text) { return json_text(Json(text)); }

// A TCP connection to the devhost for requests the library's client would
// not send (no body, a body sent in parts).
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE() << "connect";
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  int fd() const { return fd_; }

  void send_all(std::string_view data) const {
    while (!data.empty()) {
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) {
        ADD_FAILURE() << "send: " << std::strerror(errno);
        return;
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Sends what the connection takes, ignoring failures.
  void try_send(std::string_view data) const { (void)::send(fd_, data.data(), data.size(), MSG_NOSIGNAL); }

  // One response: the head, and as many body bytes as its Content-Length
  // says (none without one). Whatever arrived within 10 s on failure.
  std::string read_response() const {
    std::string data;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::size_t want = std::string::npos;
    char c;
    while (data.size() != want) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      if (::recv(fd_, &c, 1, 0) != 1) break;
      data.push_back(c);
      if (want == std::string::npos && data.ends_with("\r\n\r\n")) {
        std::smatch length;
        const bool has = std::regex_search(data, length, std::regex("\r\nContent-Length: (\\d+)\r\n", std::regex::icase));
        want = data.size() + (has ? std::stoul(length[1]) : 0);
      }
    }
    return data;
  }

  // Everything the devhost sends until it closes the connection (a FIN or a
  // reset), within `timeout`; `closed` says whether it did close.
  std::string read_until_closed(bool& closed, std::chrono::milliseconds timeout = 10s) const {
    std::string data;
    closed = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buf[4096];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return data;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed = n == 0 || errno == ECONNRESET;
        return data;
      }
      data.append(buf, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
};

std::string request_head(const std::string& request_line, const std::vector<std::string>& headers) {
  std::string head = request_line + "\r\n";
  for (const auto& header : headers) head += header + "\r\n";
  return head + "\r\n";
}

TEST(Devhost, AnnouncesOneLineWithAFreshTokenEachRun) {
  // The fixture insists on the line's exact form; here, that each run makes
  // its own token.
  DevhostProcess first;
  DevhostProcess second;
  ASSERT_GT(first.port(), 0);
  ASSERT_GT(second.port(), 0);
  EXPECT_NE(first.token(), second.token());
  EXPECT_EQ(first.stop(), 0);
  EXPECT_EQ(second.stop(), 0);
}

TEST(Devhost, MarksItselfNonDumpable) {
  // A process's files under /proc/PID (its environment, its memory) belong
  // to its user unless it is not dumpable; then they belong to root. That
  // only shows for a process that does not run as root: as root, drop to
  // nobody (running a copy of the binary where nobody can reach it).
  TempTree tree;
  const uid_t uid = ::geteuid() == 0 ? 65534 : ::geteuid();
  const std::string binary = tree.path("tessary-devhost");
  std::filesystem::copy_file(TESSARY_DEVHOST, binary);
  ::chmod(binary.c_str(), 0755);
  DevhostProcess host(binary, uid);
  ASSERT_GT(host.port(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(("/proc/" + std::to_string(host.pid()) + "/environ").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(host.stop(), 0);
}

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
    const Reply reply = call(host, c.body);
    EXPECT_EQ(reply.status, c.status) << c.body;
    EXPECT_EQ(reply.body, c.answer) << c.body;
  }

  const Reply scan = call(host, R"({"cmd":"scan_env_files","rootPath":)" + json_string(tree.root()) + "}");
  ASSERT_EQ(scan.status, 200) << scan.body;
  EXPECT_EQ(Json::parse(scan.body)["groups"][0]["envFiles"][0]["absolutePath"], file);

  const Reply read = call(host, R"({"cmd":"read_env_file","path":)" + json_string(file) + "}");
  ASSERT_EQ(read.status, 200) << read.body;
  EXPECT_EQ(Json::parse(read.body)["lines"][0], Json::parse(R"({"kind":"kv","key":"A","value":"1","hasExport":false,"raw":"A=1"})"));

  // The batch read asked as a browser asks, accepting compression: the
  // answer comes as it is (compressing megabytes on loopback only costs).
  auto client = host.client();
  client.set_decompress(false);
  httplib::Headers accepting = host.auth();
  accepting.emplace("Accept-Encoding", "gzip, deflate, br");
  const auto many =
      client.Post("/invoke", accepting, R"({"cmd":"read_env_files","paths":[)" + json_string(file) + "]}", "application/json");
  ASSERT_TRUE(many);
  EXPECT_EQ(many->status, 200);
  EXPECT_FALSE(many->has_header("Content-Encoding")) << many->get_header_value("Content-Encoding");
  EXPECT_EQ(many->get_header_value("Content-Type"), "application/json; charset=utf-8");
  ASSERT_TRUE(Json::accept(many->body)) << many->body.substr(0, 40);
  EXPECT_EQ(Json::parse(many->body)[0]["text"], "A=1\n");

  const Reply write = call(host, R"({"cmd":"write_env_file","path":)" + json_string(file) +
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
    const Reply reply = call(host, body);
    EXPECT_EQ(reply.status, 400) << body.substr(0, 40);
    const Json answer = Json::parse(reply.body, nullptr, false);
    EXPECT_TRUE(answer.is_string()) << reply.body;
  }
  // Still serving after all of that.
  EXPECT_EQ(call(host, R"({"cmd":"cancel_scan"})").status, 200);
}

TEST(Devhost, InvokeNeedsTheToken) {
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  const std::string token = host.token();
  std::string other = token;
  other.back() = other.back() == '0' ? '1' : '0';
  std::string upper = token;
  std::ranges::transform(upper, upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  const struct {
    httplib::Headers headers;
    int status;
  } cases[] = {
      {{}, 401},
      {{{"Authorization", "Bearer " + other}}, 401},
      {{{"Authorization", "Bearer " + token.substr(0, 31)}}, 401},
      {{{"Authorization", "Bearer " + token + "0"}}, 401},
      {{{"Authorization", "Bearer " + upper}}, upper == token ? 200 : 401},
      {{{"Authorization", "Basic " + token}}, 401},
      {{{"Authorization", "Bearer" + token}}, 401},
      {{{"Authorization", token}}, 401},
      // The token in another header, or in the URL, is no credential.
      {{{"X-Token", token}}, 401},
      {{{"Authorization", "Bearer " + token}}, 200},
      {{{"Authorization", "bearer " + token}}, 200},
  };
  for (const auto& c : cases) {
    const std::string shown = c.headers.empty() ? "(none)" : c.headers.begin()->second;
    auto client = host.client();
    const auto res = client.Post("/invoke", c.headers, R"({"cmd":"cancel_scan"})", "application/json");
    ASSERT_TRUE(res) << shown;
    EXPECT_EQ(res->status, c.status) << shown;
    if (c.status == 401) {
      EXPECT_EQ(res->get_header_value("WWW-Authenticate"), "Bearer") << shown;
      EXPECT_EQ(res->body, "") << shown;
    }
  }
  auto client = host.client();
  EXPECT_EQ(client.Post("/invoke?token=" + token, R"({"cmd":"cancel_scan"})", "application/json")->status, 401);
}

// The page comes with its bridge script first, which sends the token (read
// from the address's fragment) as a Bearer header. No cookie is ever set or
// taken: a browser would send it to every server on 127.0.0.1.
TEST(Devhost, ThePageCarriesItsBridgeAndTheTokenIsNeverACookie) {
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  auto client = host.client();

  for (const std::string& path : {std::string("/"), "/?token=" + host.token()}) {
    const auto entry = client.Get(path);
    ASSERT_TRUE(entry) << path;
    EXPECT_EQ(entry->status, 200) << path;
    EXPECT_TRUE(entry->body.starts_with("<!doctype html>")) << path;
    EXPECT_NE(entry->body.find(R"(<head><script src="/devhost-preload.js"></script>)"), std::string::npos) << path;
    EXPECT_FALSE(entry->has_header("Set-Cookie")) << path;
    // The page runs under the app's policy.
    for (const auto& [header, value] : assets::kPageSecurityHeaders) {
      EXPECT_EQ(entry->get_header_value(std::string(header).c_str()), value) << header;
    }
  }
  const auto script = client.Get("/devhost-preload.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript");
  EXPECT_NE(script->body.find("Bearer"), std::string::npos);
  // Its own script and style sheet load with no credential.
  const auto entry = client.Get("/");
  ASSERT_TRUE(entry);
  const std::regex named(R"re((?:src|href)="(/assets/[^"]+)")re");
  int assets_named = 0;
  for (auto it = std::sregex_iterator(entry->body.begin(), entry->body.end(), named); it != std::sregex_iterator(); ++it) {
    const std::string path = (*it)[1];
    const auto asset = client.Get(path);
    ASSERT_TRUE(asset) << path;
    EXPECT_EQ(asset->status, 200) << path;
    EXPECT_EQ(asset->get_header_value("X-Content-Type-Options"), "nosniff") << path;
    ++assets_named;
  }
  EXPECT_GT(assets_named, 0) << entry->body;

  // What the page's bridge sends: the Bearer header, from its own origin.
  const std::string cancel = R"({"cmd":"cancel_scan"})";
  httplib::Headers from_page = host.auth();
  from_page.emplace("Origin", host.origin());
  EXPECT_EQ(invoke(host, cancel, from_page).status, 200);
  // The cookie the devhost used to set, replayed: refused everywhere.
  const httplib::Headers cookie = {{"Cookie", "tessary_devhost_" + std::to_string(host.port()) + "=" + host.token()}};
  EXPECT_EQ(invoke(host, cancel, cookie).status, 401);
  const auto events = client.Get("/events", cookie);
  ASSERT_TRUE(events);
  EXPECT_EQ(events->status, 401);
}

// Peak resident memory of a process, from /proc (kB).
long peak_kilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  ADD_FAILURE() << "no VmHWM for " << pid;
  return 0;
}

// A request head is answered only when it is whole and within its limits:
// 100 header lines and 64 KiB. Over either, it is refused (431) and closed
// after at most one more socket buffer, without a token, and is never held:
// floods of headers from many connections leave the devhost's peak memory
// where it was.
TEST(Devhost, RefusesRequestHeadsOverTheLimitsBeforeHoldingThem) {
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  const auto lines = [&](std::size_t count, std::size_t length) {
    std::vector<std::string> headers{"Host: " + host.host()};
    for (std::size_t i = 1; i < count; ++i) headers.push_back("X-" + std::to_string(i) + ": " + std::string(length, 'v'));
    return request_head("GET / HTTP/1.1", headers);
  };
  const struct {
    std::string name;
    std::string head;
    std::string status;
  } cases[] = {
      {"100 header lines", lines(100, 10), "200"},
      {"101 header lines", lines(101, 10), "431"},
      {"just under 64 KiB", lines(80, 800), "200"},
      {"over 64 KiB", lines(90, 800), "431"},
  };
  for (const auto& c : cases) {
    RawConnection connection(host.port());
    connection.try_send(c.head);
    EXPECT_TRUE(connection.read_response().starts_with("HTTP/1.1 " + c.status)) << c.name;
  }

  const long before = peak_kilobytes(host.pid());
  std::vector<std::thread> floods;
  std::atomic<int> cut_off{0};
  for (int i = 0; i < 8; ++i) {
    floods.emplace_back([&] {
      RawConnection connection(host.port());
      connection.send_all("GET / HTTP/1.1\r\nHost: " + host.host() + "\r\n");
      const std::string chunk = "X-Flood: " + std::string(1000, 'f') + "\r\n";
      std::string block;
      while (block.size() < (1u << 20)) block += chunk;
      // 64 MiB each unless cut off, which must come long before.
      for (int sent = 0; sent < 64; ++sent) {
        if (::send(connection.fd(), block.data(), block.size(), MSG_NOSIGNAL) < 0) {
          ++cut_off;
          return;
        }
      }
    });
  }
  for (auto& flood : floods) flood.join();
  EXPECT_EQ(cut_off.load(), 8);
  EXPECT_LT(peak_kilobytes(host.pid()) - before, 16 * 1024) << "peak before: " << before << " kB";
  EXPECT_EQ(call(host, R"({"cmd":"cancel_scan"})").status, 200);
}

// Clients that send their heads a byte at a time hold no thread: with more
// of them than the devhost has threads, a normal request is still answered
// at once, and each slow one is answered 408 and closed once its 5 s are up.
TEST(Devhost, SlowClientsAreCutOffWithoutHoldingUpOthers) {
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 48; ++i) {
    slow.push_back(std::make_unique<RawConnection>(host.port()));
    slow.back()->send_all("POST /invoke HTTP/1.1\r\nHost: " + host.host() + "\r\n");
  }
  std::atomic<bool> dripping{true};
  std::promise<void> first_round;
  std::thread drip([&] {
    for (bool first = true; dripping; first = false) {
      for (const auto& connection : slow) connection->try_send("X");
      if (first) first_round.set_value();
      std::this_thread::sleep_for(300ms);  // the pace of a slow sender
    }
  });
  first_round.get_future().wait();  // every slow head is on its way, a byte at a time
  const auto asked = std::chrono::steady_clock::now();
  const Reply answer = call(host, R"({"cmd":"cancel_scan"})");
  const auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_EQ(answer.status, 200);
  // Well before the slow heads' time is up, so none of them had to end first.
  EXPECT_LT(took, 3s);

  for (std::size_t i = 0; i < slow.size(); ++i) {
    bool closed = false;
    const std::string got = slow[i]->read_until_closed(closed, 15s);
    EXPECT_TRUE(closed) << i;
    EXPECT_TRUE(got.starts_with("HTTP/1.1 408")) << i << ": " << got.substr(0, 40);
  }
  dripping = false;
  drip.join();
}

TEST(Devhost, RefusesForeignHostsOriginsAndBodiesThatAreNotJson) {
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  const std::string cancel = R"({"cmd":"cancel_scan"})";
  const std::string port = std::to_string(host.port());
  const auto with_auth = [&](httplib::Headers headers) {
    headers.merge(host.auth());
    return headers;
  };
  const struct {
    httplib::Headers headers;
    std::string content_type;
    int status;
  } cases[] = {
      {{}, "application/json", 200},
      {{}, "application/json; charset=utf-8", 200},
      {{}, "Application/JSON", 200},
      {{{"Host", "localhost:" + port}}, "application/json", 200},
      {{{"Host", "LocalHost:" + port}}, "application/json", 200},
      // A page on another name that resolves to loopback (DNS rebinding).
      {{{"Host", "evil.example:" + port}}, "application/json", 403},
      {{{"Host", "localhost.evil.example:" + port}}, "application/json", 403},
      {{{"Host", "127.0.0.1"}}, "application/json", 403},
      {{{"Host", "127.0.0.1:1"}}, "application/json", 403},
      {{{"Host", "[::1]:" + port}}, "application/json", 403},
      {{{"Host", ""}}, "application/json", 403},
      {{{"Origin", host.origin()}}, "application/json", 200},
      {{{"Host", "localhost:" + port}, {"Origin", "http://localhost:" + port}}, "application/json", 200},
      {{{"Origin", "http://localhost:" + port}}, "application/json", 403},
      {{{"Origin", "http://127.0.0.1:1"}}, "application/json", 403},
      {{{"Origin", "https://127.0.0.1:" + port}}, "application/json", 403},
      {{{"Origin", "null"}}, "application/json", 403},
      {{{"Origin", host.origin()}, {"Origin", "http://evil.example"}}, "application/json", 403},
      {{}, "text/plain", 403},
      {{}, "application/x-www-form-urlencoded", 403},
      {{}, "multipart/form-data; boundary=x", 403},
      {{}, "application/jsonx", 403},
      {{}, "", 403},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& [name, value] : c.headers) shown += name + ": " + value + "; ";
    EXPECT_EQ(invoke(host, cancel, with_auth(c.headers), c.content_type).status, c.status) << shown << c.content_type;
  }

  auto client = host.client();
  EXPECT_EQ(client.Post("/other", host.auth(), cancel, "application/json")->status, 404);
  EXPECT_EQ(client.Put("/invoke", host.auth(), cancel, "application/json")->status, 404);
  EXPECT_EQ(client.Get("/invoke")->status, 404);
  EXPECT_EQ(client.Get("/no/such/page")->status, 404);
  EXPECT_EQ(client.Get("/", {{"Origin", "http://evil.example"}})->status, 403);
  EXPECT_EQ(client.Get("/", {{"Host", "evil.example:" + port}})->status, 403);
  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_TRUE(page->get_header_value("Content-Type").starts_with("text/html"));
}

// Each request below announces a body and sends none of it before the
// answer: a devhost that read on before refusing would still be waiting for
// the body, or would answer its read failure (400) instead of the refusal.
// After the answer the body follows, and a whole second request behind it:
// a connection kept open, read on or drained, would answer that one.
TEST(Devhost, EveryRefusalClosesTheConnectionWithoutReadingTheBody) {
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  const std::string own_host = "Host: " + host.host();
  const std::string bearer = "Authorization: Bearer " + host.token();
  const std::string json = "Content-Type: application/json";
  const std::string length = "Content-Length: 10";
  const struct {
    std::string line;
    std::vector<std::string> headers;
    std::string status;
  } cases[] = {
      {"POST /invoke HTTP/1.1", {own_host, json, length}, "401"},
      {"POST /invoke HTTP/1.1", {own_host, json, length, "Authorization: Bearer 0123"}, "401"},
      {"POST /invoke HTTP/1.1", {own_host, json, length, "Expect: 100-continue"}, "401"},
      {"POST /invoke HTTP/1.1", {"Host: evil.example:" + std::to_string(host.port()), json, length, bearer}, "403"},
      {"POST /invoke HTTP/1.1", {own_host, json, length, bearer, "Origin: http://evil.example"}, "403"},
      {"POST /invoke HTTP/1.1", {own_host, "Content-Type: text/plain", length, bearer}, "403"},
      {"POST /invoke HTTP/1.1", {own_host, json, "Content-Length: 1000000000", bearer}, "413"},
      {"POST /invoke HTTP/1.1", {own_host, json, "Content-Length: -1", bearer}, "400"},
      {"POST /invoke HTTP/1.1", {own_host, json, length, "Transfer-Encoding: chunked", bearer}, "400"},
      {"POST /other HTTP/1.1", {own_host, json, length, bearer}, "404"},
      {"PUT /invoke HTTP/1.1", {own_host, json, length, bearer}, "404"},
  };
  for (const auto& c : cases) {
    const std::string head = request_head(c.line, c.headers);
    RawConnection connection(host.port());
    connection.send_all(head);
    const std::string response = connection.read_response();
    EXPECT_TRUE(response.starts_with("HTTP/1.1 " + c.status + " ")) << head << response;
    EXPECT_NE(response.find("\r\nConnection: close\r\n"), std::string::npos) << head << response;

    // Sent to a closed connection: may fail, or be thrown away.
    connection.try_send("0123456789" + request_head("GET / HTTP/1.1", {own_host}));
    bool closed = false;
    const std::string more = connection.read_until_closed(closed);
    EXPECT_TRUE(closed) << head;
    EXPECT_EQ(more, "") << head;
  }
  EXPECT_EQ(host.stop(), 0);
}

// Which requests have a place is told by flow control: the devhost reads the
// body of a request with a place, so its sender can push all of it; the body
// of a request without one stays unread, and its sender stalls once the
// socket buffers are full (the send buffer is pinned small, and a receive
// buffer only grows while it is read).
TEST(Devhost, HoldsAtMostFourBodiesAndLetsTheNextOneWait) {
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  constexpr std::size_t kHeld = 4;
  constexpr std::size_t kBody = 2u << 20;  // a stalled request's buffers hold about 256 KiB
  const std::string prefix = R"({"cmd":"cancel_scan","pad":")";
  std::string body = prefix + std::string(kBody - prefix.size() - 2, 'x') + "\"}";
  const std::string head = request_head("POST /invoke HTTP/1.1", {"Host: " + host.host(), "Content-Type: application/json",
                                                                  "Content-Length: " + std::to_string(kBody),
                                                                  "Authorization: Bearer " + host.token()});
  // Every body but its last byte: a request with a place keeps it until then.
  const std::string_view all_but_last = std::string_view(body).substr(0, kBody - 1);

  std::vector<std::unique_ptr<RawConnection>> connections;
  std::vector<std::size_t> sent(kHeld + 1, 0);
  for (std::size_t i = 0; i <= kHeld; ++i) {
    connections.push_back(std::make_unique<RawConnection>(host.port()));
    const int small = 64 << 10;
    ::setsockopt(connections[i]->fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    connections[i]->send_all(head);
    ::fcntl(connections[i]->fd(), F_SETFL, O_NONBLOCK);
  }
  // Push until every body is in (the gate is missing) or all but one are and
  // that one has made no progress for a while.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  auto last_progress = std::chrono::steady_clock::now();
  const auto complete = [&] { return std::ranges::count(sent, all_but_last.size()); };
  while (std::chrono::steady_clock::now() < deadline) {
    if (complete() == static_cast<std::ptrdiff_t>(kHeld + 1)) break;
    if (complete() == static_cast<std::ptrdiff_t>(kHeld) && std::chrono::steady_clock::now() - last_progress > 500ms) break;
    std::vector<pollfd> waiting;
    for (std::size_t i = 0; i <= kHeld; ++i) waiting.push_back({connections[i]->fd(), POLLOUT, 0});
    ::poll(waiting.data(), waiting.size(), 50);
    for (std::size_t i = 0; i <= kHeld; ++i) {
      if (sent[i] == all_but_last.size()) continue;
      const ssize_t n = ::send(connections[i]->fd(), all_but_last.data() + sent[i], all_but_last.size() - sent[i],
                               MSG_NOSIGNAL);
      if (n > 0) {
        sent[i] += static_cast<std::size_t>(n);
        last_progress = std::chrono::steady_clock::now();
      }
    }
  }
  ASSERT_EQ(complete(), static_cast<std::ptrdiff_t>(kHeld)) << "bodies read at once";
  const std::size_t waiting = static_cast<std::size_t>(std::ranges::find_if(sent, [&](std::size_t n) {
                                                         return n != all_but_last.size();
                                                       }) - sent.begin());

  // The four end their bodies (all of them before any answer is awaited: a
  // body left hanging is dropped after the devhost's read timeout) and are
  // answered; then the one that waited gets its place, and its answer.
  for (std::size_t i = 0; i <= kHeld; ++i) {
    ::fcntl(connections[i]->fd(), F_SETFL, 0);
    if (i != waiting) connections[i]->send_all("}");
  }
  for (std::size_t i = 0; i <= kHeld; ++i) {
    if (i == waiting) continue;
    bool closed = false;
    const std::string answer = connections[i]->read_until_closed(closed);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << i << ": " << answer.substr(0, 200);
  }
  connections[waiting]->send_all(all_but_last.substr(sent[waiting]));
  connections[waiting]->send_all("}");
  bool closed = false;
  const std::string answer = connections[waiting]->read_until_closed(closed);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer.substr(0, 200);
  EXPECT_TRUE(answer.ends_with("\r\n\r\nnull")) << answer.substr(0, 200);
  EXPECT_EQ(host.stop(), 0);
}

// The scan must still be walking when the cancel arrives, with no race to
// win: the test waits until the walk has opened its first folder (seen
// through inotify; the scan forgets earlier cancels before it opens
// anything), and the tree is large enough that the walk takes far longer
// than one request. The scan can then only answer ScanCanceled, and only if
// the cancel was served while it ran.
TEST(Devhost, ServesACancelWhileAScanRuns) {
  TempTree big;
  constexpr int kFolders = 400;
  constexpr int kFilesPerFolder = 100;
  for (int i = 0; i < kFolders; ++i) {
    const std::string folder = big.dir("p" + std::to_string(i));
    for (int j = 0; j < kFilesPerFolder; ++j) {
      const int fd = ::open((folder + "/.env." + std::to_string(j)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
  }
  TempTree small;
  const std::string small_file = small.file("app/.env", "A=1\n");
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);

  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, big.root().c_str(), IN_OPEN), 0);

  auto scan = std::async(std::launch::async, [&] {
    return call(host, R"({"cmd":"scan_env_files","rootPath":)" + json_string(big.root()) + "}");
  });
  // The first folder below the root that the walk opens.
  bool walking = false;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  alignas(inotify_event) char events[4096];
  while (!walking && std::chrono::steady_clock::now() < deadline) {
    pollfd p{watch, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      walking = walking || (event->len > 0 && (event->mask & IN_ISDIR) != 0);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  ASSERT_TRUE(walking) << "the scan never started walking";

  const Reply cancel = call(host, R"({"cmd":"cancel_scan"})");
  EXPECT_EQ(cancel.status, 200);
  EXPECT_EQ(cancel.body, "null");
  ASSERT_EQ(scan.wait_for(30s), std::future_status::ready);
  const Reply scanned = scan.get();
  EXPECT_EQ(scanned.status, 400);
  // A whole scan's answer is megabytes long: show its start only.
  EXPECT_TRUE(scanned.body == R"({"type":"ScanCanceled"})") << scanned.body.substr(0, 300);

  // The cancel ended that scan only: the next one runs to its end.
  const Reply next = call(host, R"({"cmd":"scan_env_files","rootPath":)" + json_string(small.root()) + "}");
  ASSERT_EQ(next.status, 200) << next.body;
  EXPECT_EQ(Json::parse(next.body)["groups"][0]["envFiles"][0]["absolutePath"], small_file);
  EXPECT_EQ(host.stop(), 0);
}

// Listens to GET /events on a thread of its own and keeps the "data:" lines.
class EventListener {
 public:
  explicit EventListener(const DevhostProcess& host) : client_(host.client()) {
    thread_ = std::thread([this, headers = host.auth()] {
      const auto res = client_.Get("/events", headers, [this](const char* data, std::size_t size) {
        std::scoped_lock lock(mutex_);
        received_.append(data, size);
        arrived_.notify_all();
        return true;
      });
      std::scoped_lock lock(mutex_);
      status_ = res ? res->status : -1;
      ended_ = true;
      arrived_.notify_all();
    });
  }
  ~EventListener() {
    if (thread_.joinable()) thread_.join();
  }
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;

  // True once the stream's first bytes came (it listens from then on).
  bool wait_until_listening() {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, 10s, [&] { return !received_.empty() || ended_; }) && !received_.empty();
  }
  // The data of the events so far, once there are `count` or the stream ended.
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, 10s, [&] { return ended_ || events_locked().size() >= count; });
    return events_locked();
  }
  int end_status() {
    if (thread_.joinable()) thread_.join();
    return status_;
  }

 private:
  std::vector<std::string> events_locked() const {
    std::vector<std::string> events;
    for (std::size_t at = received_.find("data: "); at != std::string::npos;
         at = received_.find("data: ", at + 1)) {
      const std::size_t end = received_.find("\n\n", at);
      if (end == std::string::npos) break;
      events.push_back(received_.substr(at + 6, end - at - 6));
    }
    return events;
  }

  httplib::Client client_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
  bool ended_ = false;
  int status_ = 0;
  std::thread thread_;
};

TEST(Devhost, StreamsOutsideChangesOfTheFilesWatched) {
  TempTree tree;
  const std::string file = tree.file("app/.env", "A=1\n");
  DevhostProcess host;
  ASSERT_GT(host.port(), 0);
  EXPECT_EQ(host.client().Get("/events")->status, 401);

  ASSERT_EQ(call(host, R"({"cmd":"scan_env_files","rootPath":)" + json_string(tree.root()) + "}").status, 200);
  ASSERT_EQ(call(host, R"({"cmd":"watch_files","paths":[)" + json_string(file) + "]}").status, 200);
  EventListener listener(host);
  ASSERT_TRUE(listener.wait_until_listening());

  // The save of our own tells nothing; the outside write after it does, once.
  const Reply saved = call(host, R"({"cmd":"write_env_file","path":)" + json_string(file) +
                                     R"(,"content":"A=2\n","options":{"createBackup":false}})");
  ASSERT_EQ(saved.status, 200) << saved.body;
  tree.file("app/.env", "A=outside\n");
  const std::vector<std::string> expected{R"({"type":"fileChanged","path":)" + json_string(file) + "}"};
  EXPECT_EQ(listener.wait_for(1), expected);

  EXPECT_EQ(host.stop(), 0);  // stopping ends the stream
  EXPECT_EQ(listener.end_status(), 200);
  EXPECT_EQ(listener.wait_for(2), expected);
}

}  // namespace
}  // namespace tessary
