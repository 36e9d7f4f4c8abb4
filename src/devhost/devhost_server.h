#pragma once
// The devhost's HTTP side: POST /invoke hands the body to the dispatcher and
// answers 200 with the success value or 400 with the failure value; GET
// serves the embedded page. Requests from a foreign origin, and POSTs that
// are not JSON, get 403; anything else 404.

#include <httplib.h>

#include <cstddef>
#include <string>

#include "devhost/fifo_gate.h"
#include "commands/dispatcher.h"

namespace tessary::devhost {

// Largest request body read; larger ones get 413 without being read.
inline constexpr std::size_t kMaxBodyBytes = 64u << 20;

class DevhostServer {
 public:
  explicit DevhostServer(Dispatcher& dispatcher);
  DevhostServer(const DevhostServer&) = delete;
  DevhostServer& operator=(const DevhostServer&) = delete;

  // Binds 127.0.0.1:`port` (0: a free port) and starts listening; returns
  // the bound port, or -1 when the address cannot be bound.
  int bind(int port);
  // Serves until stop(); false if the server could not run.
  bool serve();
  // True while serve() is accepting connections.
  bool running() const { return server_.is_running(); }
  // Makes a running serve() return once the requests in progress are
  // answered.
  void stop();

 private:
  httplib::Server::HandlerResponse screen(const httplib::Request& req, httplib::Response& res) const;
  void invoke(const httplib::Request& req, httplib::Response& res);
  static void page(const httplib::Request& req, httplib::Response& res);

  Dispatcher& dispatcher_;
  FifoGate one_at_a_time_;  // reads, writes and cancels never overlap
  httplib::Server server_;
  std::string origin_;
};

}  // namespace tessary::devhost
