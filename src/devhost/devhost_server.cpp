#include "devhost/devhost_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "assets/embedded_assets.h"
#include "assets/page_headers.h"
#include "devhost/credentials.h"
#include "devhost/request_policy.h"

namespace tessary::devhost {
namespace {

// Each scan holds a thread until it ends, and a cancel must still find a
// free one; requests waiting for a body place hold threads too.
constexpr std::size_t kThreads = 16;

// One of the places for a request body, held for one scope.
class BodyPlace {
 public:
  explicit BodyPlace(std::counting_semaphore<kMaxHeldBodies>& places) : places_(places) { places_.acquire(); }
  ~BodyPlace() { places_.release(); }
  BodyPlace(const BodyPlace&) = delete;
  BodyPlace& operator=(const BodyPlace&) = delete;

 private:
  std::counting_semaphore<kMaxHeldBodies>& places_;
};

// The body length a request declares: its Content-Length (a value too large
// to hold counts as the largest), 0 for a chunked body (capped while read)
// or for no body at all; nullopt when the length cannot be told.
std::optional<std::uint64_t> declared_length(const httplib::Request& req) {
  const std::size_t lengths = req.get_header_value_count("Content-Length");
  const std::size_t encodings = req.get_header_value_count("Transfer-Encoding");
  if (encodings > 0) {
    if (lengths > 0 || encodings > 1 || req.get_header_value("Transfer-Encoding") != "chunked") return std::nullopt;
    return 0;
  }
  if (lengths == 0) return 0;
  if (lengths > 1) return std::nullopt;
  const std::string text = req.get_header_value("Content-Length");
  std::uint64_t length = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (text.empty() || end != text.data() + text.size()) return std::nullopt;
  return ec == std::errc::result_out_of_range ? UINT64_MAX : length;
}

bool has_body(const httplib::Request& req) {
  return req.has_header("Content-Length") || req.has_header("Transfer-Encoding");
}

// The page's bridge to this host (built with the page from
// ui/src/host/devhost-preload.ts), served from its own path.
constexpr char kBridgeScript[] = "devhost-preload.js";
constexpr char kBridgeScriptPath[] = "/devhost-preload.js";

// The entry document with the bridge script first in its head: a classic
// script there runs before the page's module scripts, which look for the
// bridge as they start. Unchanged when the page was built without it.
std::string with_bridge_script(std::string document) {
  const std::size_t head = document.find("<head>");
  if (head == std::string::npos || assets::host_script(kBridgeScript).empty()) return document;
  document.insert(head + 6, std::string("<script src=\"") + kBridgeScriptPath + "\"></script>");
  return document;
}

constexpr char kInnerSocketName[] = "http.sock";
// Connections the kernel keeps for the gate while it reads its quota.
constexpr int kBacklog = 64;

std::string temporary_folder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

UniqueFd listen_on_loopback(int port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return fd;
  const int yes = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), kBacklog) != 0) {
    return UniqueFd();
  }
  return fd;
}

UniqueFd listen_on_path(const std::string& path) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (!fd || path.size() >= sizeof address.sun_path) return UniqueFd();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), kBacklog) != 0) {
    return UniqueFd();
  }
  return fd;
}

}  // namespace

DevhostServer::DevhostServer(Dispatcher& dispatcher, AccessToken token, NoticeStream& notices)
    : dispatcher_(dispatcher), token_(std::move(token)), notices_(notices) {
  server_.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  // One request per connection: the library then closes every connection
  // after its answer, and so never reads on past a refusal.
  server_.set_keep_alive_max_count(1);
  server_.set_payload_max_length(kMaxBodyBytes);
  httplib::Headers security;
  for (const auto& [name, value] : assets::kPageSecurityHeaders) security.emplace(name, value);
  server_.set_default_headers(std::move(security));
  // A client that asks before sending its body learns the refusal instead.
  server_.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
    return screen(req, res) == httplib::Server::HandlerResponse::Handled ? res.status : 100;
  });
  server_.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return screen(req, res); });
  server_.Post("/invoke", [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& read_body) { invoke(req, res, read_body); });
  server_.Get("/events", [this](const httplib::Request&, httplib::Response& res) { events(res); });
  server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { page(req, res); });
}

DevhostServer::~DevhostServer() {
  gate_.reset();
  if (!inner_folder_.empty()) {
    ::unlink((inner_folder_ + "/" + kInnerSocketName).c_str());
    ::rmdir(inner_folder_.c_str());
  }
}

int DevhostServer::bind(int port) {
  UniqueFd outer = listen_on_loopback(port);
  if (!outer) return -1;
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(outer.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) return -1;
  std::string folder = temporary_folder() + "/tessary-devhost-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return -1;  // made 0700
  inner_folder_ = folder;
  const std::string inner_path = folder + "/" + kInnerSocketName;
  UniqueFd inner = listen_on_path(inner_path);
  if (!inner) return -1;
  server_.accept_on(inner.release());
  gate_ = std::make_unique<RequestGate>(std::move(outer), inner_path);
  port_ = ntohs(bound.sin_port);
  return port_;
}

bool DevhostServer::serve() {
  if (!gate_) return false;
  gate_->start();
  return server_.listen_after_bind();
}

void DevhostServer::stop() {
  notices_.close();  // open event streams end, so their threads come free
  // Each stream writes its closing chunk first: once the server is stopping
  // it writes no more, and a stream cut short of its end is an error to its
  // client. A client that takes nothing in is not waited for long.
  for (int waited_ms = 0; listeners_.load() > 0 && waited_ms < 2000; waited_ms += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (gate_) gate_->stop_accepting();
  server_.stop();
  if (gate_) gate_->join();
}

int DevhostServer::refusal(const httplib::Request& req) const {
  if (req.get_header_value_count("Host") != 1) return 403;
  const std::string host = req.get_header_value("Host");
  if (!is_own_host(host, port_)) return 403;
  const std::string origin = origin_for_host(host);
  for (std::size_t i = 0; i < req.get_header_value_count("Origin"); ++i) {
    if (req.get_header_value("Origin", i) != origin) return 403;
  }
  const bool post = req.method == "POST";
  if (post && (req.get_header_value_count("Content-Type") != 1 ||
               !is_json_content_type(req.get_header_value("Content-Type")))) {
    return 403;
  }
  // Only the page and /invoke are served: a route added later stays out of
  // reach until it is screened here too.
  const bool invoke = post && req.path == "/invoke";
  const bool events = req.method == "GET" && req.path == "/events";
  const bool page = (req.method == "GET" || req.method == "HEAD") &&
                    (req.path == "/" || req.path == kBridgeScriptPath || assets::find(req.path) != nullptr);
  if (!invoke && !events && !page) return 404;
  if (events) {
    if (!presents_token(req)) return 401;  // notices name the user's files
    return listeners_.load() >= kMaxListeners ? 503 : 0;
  }
  if (page) return 0;  // the page holds no secret; the token comes in the fragment
  if (!presents_token(req)) return 401;
  const std::optional<std::uint64_t> length = declared_length(req);
  if (!length) return 400;
  return *length > kMaxBodyBytes ? 413 : 0;
}

bool DevhostServer::presents_token(const httplib::Request& req) const {
  // The header values are copies: the views found in them must not outlive them.
  for (std::size_t i = 0; i < req.get_header_value_count("Authorization"); ++i) {
    const std::string authorization = req.get_header_value("Authorization", i);
    const auto credentials = bearer_credentials(authorization);
    if (credentials && token_.matches(*credentials)) return true;
  }
  return false;
}

httplib::Server::HandlerResponse DevhostServer::screen(const httplib::Request& req, httplib::Response& res) const {
  const int status = refusal(req);
  if (status == 0) return httplib::Server::HandlerResponse::Unhandled;
  res.status = status;
  if (status == 401) res.set_header("WWW-Authenticate", "Bearer");
  return httplib::Server::HandlerResponse::Handled;
}

void DevhostServer::invoke(const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& read_body) {
  // Shared with the reply, which a scan's worker may run after this
  // handler has stopped waiting.
  auto answer = std::make_shared<std::promise<Answer>>();
  std::future<Answer> answered = answer->get_future();
  {
    const BodyPlace place(body_places_);
    std::string body;
    bool too_large = false;
    // Without a length or chunked encoding a request has no body (reading
    // on would wait for the client to close).
    const bool read = !has_body(req) || read_body([&](const char* data, std::size_t size) {
      too_large = size > kMaxBodyBytes - body.size();
      if (!too_large) body.append(data, size);
      return !too_large;
    });
    if (!read) {
      res.status = too_large ? 413 : 400;
      return;
    }
    // The dispatcher orders the file commands itself; this only relays.
    dispatcher_.dispatch(body, [answer](Answer a) { answer->set_value(std::move(a)); });
  }
  Answer result = answered.get();
  res.status = result.ok ? 200 : 400;
  // Moved, not copied: a batch read answers megabytes. Sent as it is, never
  // compressed: on loopback compressing costs far more than it saves (a
  // batch read's answer of 17 MB took 0.25 s more as gzip, 25 s as brotli),
  // and the HTTP library compresses a body whose type is exactly
  // "application/json" for any client that accepts gzip or br, as every
  // browser does.
  res.body = std::move(result.json);
  res.set_header("Content-Type", "application/json; charset=utf-8");
}

void DevhostServer::page(const httplib::Request& req, httplib::Response& res) const {
  if (req.path == kBridgeScriptPath) {
    const std::string_view script = assets::host_script(kBridgeScript);
    if (script.empty()) {
      res.status = 404;
      return;
    }
    res.set_content(std::string(script), "text/javascript");
    return;
  }
  const assets::Asset* asset = assets::find(req.path == "/" ? std::string_view("/index.html") : req.path);
  if (asset == nullptr) {
    res.status = 404;
    return;
  }
  auto bytes = assets::decompress(*asset);
  if (!bytes) {
    res.status = 500;
    return;
  }
  if (req.path == "/") *bytes = with_bridge_script(std::move(*bytes));
  res.set_content(std::move(*bytes), std::string(asset->content_type));
}

void DevhostServer::events(httplib::Response& res) {
  // Counted here, not only screened: two listeners may pass the screen at once.
  if (listeners_.fetch_add(1) >= kMaxListeners) {
    listeners_.fetch_sub(1);
    res.status = 503;
    return;
  }
  res.set_header("Cache-Control", "no-store");
  auto cursor = std::make_shared<std::uint64_t>(notices_.start());
  auto greeted = std::make_shared<bool>(false);
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, cursor, greeted](std::size_t, httplib::DataSink& sink) {
        if (!sink.is_writable()) return false;  // the client went away
        if (notices_.closed()) {
          sink.done();  // the stream ends properly when the devhost stops
          return true;
        }
        // A first comment at once tells the client that it listens now.
        if (!*greeted) {
          *greeted = true;
          return sink.write(":\n\n", 3);
        }
        // A comment line now and then finds a client that went away.
        const auto notice = notices_.next(*cursor, std::chrono::seconds(5));
        if (notices_.closed()) {
          sink.done();
          return true;
        }
        const std::string event = notice ? "data: " + *notice + "\n\n" : ":\n\n";
        return sink.write(event.data(), event.size());
      },
      [this](bool) { listeners_.fetch_sub(1); });
}

}  // namespace tessary::devhost
