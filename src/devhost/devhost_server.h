#pragma once
// The devhost's HTTP side. POST /invoke hands the body to the dispatcher and
// answers 200 with the success value or 400 with the failure value; GET
// serves the embedded page under the page's security headers, with the
// bridge script (GET /devhost-preload.js) ahead of the page's own scripts: it
// reads the token from the address's fragment and sends it as a Bearer
// header. The token is never a cookie.
//
// Every request is screened from its headers alone, before any byte of its
// body is read; checked in this order:
//   403  a Host other than 127.0.0.1:PORT or localhost:PORT (DNS rebinding)
//   403  an Origin other than the page's own, http:// + that Host
//   403  a POST whose content type is not JSON
//   404  anything but GET or HEAD of the page and its assets, GET /events
//        and POST /invoke (so no other request has a body read)
//   401  POST /invoke or GET /events without the token (Bearer)
//   503  GET /events while kMaxListeners listen already
//   400  POST /invoke whose body length cannot be told: a Content-Length
//        that is not one decimal number, a Transfer-Encoding other than
//        "chunked", or both headers
//   413  a declared body over kMaxBodyBytes (a chunked body is cut off there
//        while it is read, with the same answer)
// Each connection carries one request: every answer, a refusal included,
// says "Connection: close" and the connection is closed after it, so the rest
// of a refused request is never read (and an idle browser connection never
// holds a request thread).
//
// GET /events is a server-sent event stream of the notices: one
// "data: <notice JSON>" event for each notice posted after the stream opened,
// and a comment line every few seconds while there is none.
//
// At most kMaxHeldBodies request bodies are read and held at once; a further
// POST /invoke waits, unread, until one of them has been dispatched. Only
// requests that passed the screening (the token included) can take a place.
//
// Before any of this, the request gate (request_gate.h) takes each
// connection and lets only a request head that is whole, small enough and
// on time through to the HTTP library, which itself listens on a socket in a
// folder of this user's own.

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <semaphore>
#include <string>

#include "commands/dispatcher.h"
#include "devhost/access_token.h"
#include "devhost/notice_stream.h"
#include "devhost/request_gate.h"

namespace tessary::devhost {

// Largest request body read; larger ones get 413 without being read.
inline constexpr std::size_t kMaxBodyBytes = 64u << 20;
// Bodies held at once: bounds the memory that authorised clients can pin.
inline constexpr std::ptrdiff_t kMaxHeldBodies = 4;
// Event streams open at once: each holds a request thread while it lasts.
inline constexpr int kMaxListeners = 4;

// The HTTP library's server, told to accept on a socket made here (the
// inner one that the request gate relays to).
class InnerServer : public httplib::Server {
 public:
  void accept_on(int listening_fd) { svr_sock_ = listening_fd; }
};

class DevhostServer {
 public:
  // `notices` feeds GET /events; it must outlive the server.
  DevhostServer(Dispatcher& dispatcher, AccessToken token, NoticeStream& notices);
  ~DevhostServer();
  DevhostServer(const DevhostServer&) = delete;
  DevhostServer& operator=(const DevhostServer&) = delete;

  // Binds 127.0.0.1:`port` (0: a free port) and starts listening, and makes
  // the inner socket in a new private folder; returns the bound port, or -1
  // when either cannot be made.
  int bind(int port);
  // Serves until stop(); false if the server could not run.
  bool serve();
  // True while serve() is accepting connections.
  bool running() const { return server_.is_running(); }
  // Makes a running serve() return once the requests in progress are
  // answered.
  void stop();

 private:
  // The refusal status for a request, from its headers; 0 to serve it.
  int refusal(const httplib::Request& req) const;
  bool presents_token(const httplib::Request& req) const;
  httplib::Server::HandlerResponse screen(const httplib::Request& req, httplib::Response& res) const;
  void invoke(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read_body);
  void page(const httplib::Request& req, httplib::Response& res) const;
  void events(httplib::Response& res);

  Dispatcher& dispatcher_;
  const AccessToken token_;
  NoticeStream& notices_;
  std::atomic<int> listeners_{0};
  int port_ = 0;
  std::counting_semaphore<kMaxHeldBodies> body_places_{kMaxHeldBodies};
  std::string inner_folder_;  // private (0700), removed with the server
  InnerServer server_;
  std::unique_ptr<RequestGate> gate_;
};

}  // namespace tessary::devhost
