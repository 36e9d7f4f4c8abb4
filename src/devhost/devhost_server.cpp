#include "devhost/devhost_server.h"

#include <charconv>
#include <cstdint>
#include <future>
#include <memory>
#include <utility>

#include "assets/embedded_assets.h"
#include "devhost/request_policy.h"

namespace tessary::devhost {
namespace {

// Each scan holds a thread until it ends, and a cancel must still find a
// free one; keep-alive connections hold threads too.
constexpr std::size_t kThreads = 16;

// The Content-Length a request announces (0 when absent; a value too large
// to read counts as the largest).
std::uint64_t declared_length(const httplib::Request& req) {
  const std::string text = req.get_header_value("Content-Length");
  std::uint64_t length = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (ec == std::errc::result_out_of_range) return UINT64_MAX;
  return end == text.data() ? 0 : length;
}

}  // namespace

DevhostServer::DevhostServer(Dispatcher& dispatcher) : dispatcher_(dispatcher) {
  server_.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  server_.set_payload_max_length(kMaxBodyBytes);
  server_.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return screen(req, res); });
  server_.Post("/invoke", [this](const httplib::Request& req, httplib::Response& res) { invoke(req, res); });
  server_.Get(".*", [](const httplib::Request& req, httplib::Response& res) { page(req, res); });
}

int DevhostServer::bind(int port) {
  const std::string host = "127.0.0.1";
  const int bound = port == 0 ? server_.bind_to_any_port(host) : (server_.bind_to_port(host, port) ? port : -1);
  if (bound > 0) origin_ = own_origin(bound);
  return bound > 0 ? bound : -1;
}

bool DevhostServer::serve() { return server_.listen_after_bind(); }

void DevhostServer::stop() { server_.stop(); }

httplib::Server::HandlerResponse DevhostServer::screen(const httplib::Request& req, httplib::Response& res) const {
  bool allowed = true;
  for (std::size_t i = 0; i < req.get_header_value_count("Origin"); ++i) {
    allowed = allowed && req.get_header_value("Origin", i) == origin_;
  }
  if (req.method == "POST") {
    allowed = allowed && req.get_header_value_count("Content-Type") == 1 &&
              is_json_content_type(req.get_header_value("Content-Type"));
  }
  if (!allowed) {
    res.status = 403;
    return httplib::Server::HandlerResponse::Handled;
  }
  // Refused here, before the body is read; the library's own limit would
  // first drain the whole body. (It still caps chunked bodies.)
  if (declared_length(req) > kMaxBodyBytes) {
    res.status = 413;
    res.set_header("Connection", "close");
    return httplib::Server::HandlerResponse::Handled;
  }
  return httplib::Server::HandlerResponse::Unhandled;
}

void DevhostServer::invoke(const httplib::Request& req, httplib::Response& res) {
  // Shared with the reply, which a scan's worker may run after this
  // handler has stopped waiting.
  auto answer = std::make_shared<std::promise<Answer>>();
  std::future<Answer> answered = answer->get_future();
  {
    // A scan only starts its worker in here, so the gate serialises reads,
    // writes and cancels while scans run beside them.
    FifoGate::Turn turn(one_at_a_time_);
    dispatcher_.dispatch(req.body, [answer](Answer a) { answer->set_value(std::move(a)); });
  }
  const Answer result = answered.get();
  res.status = result.ok ? 200 : 400;
  res.set_content(result.json, "application/json");
}

void DevhostServer::page(const httplib::Request& req, httplib::Response& res) {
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
  res.set_content(std::move(*bytes), std::string(asset->content_type));
}

}  // namespace tessary::devhost
