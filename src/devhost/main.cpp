// tessary-devhost: the dispatcher and the embedded page over loopback HTTP,
// for browser tests, acceptance checks and page work.
//
//   tessary-devhost [--port N]     N = 0 (the default) picks a free port
//
// Makes a random token for this run and prints one line,
// "listening on http://127.0.0.1:PORT/#token=TOKEN", once it accepts
// connections: nothing else reaches stdout. POST /invoke and GET /events
// need the token as "Authorization: Bearer TOKEN" (401 without it), and
// nothing else carries it: not a cookie (a browser sends the cookies of
// 127.0.0.1 to every server there, whatever the port) and not the query.
// A browser opening the printed address keeps the token in the fragment,
// which it never sends; the page is served without it, and its bridge
// script reads the fragment and sends the header. Serves until SIGINT or
// SIGTERM.

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "commands/core_service.h"
#include "devhost/access_token.h"
#include "devhost/devhost_server.h"
#include "devhost/notice_stream.h"

namespace {

std::optional<int> parse_port(std::string_view text) {
  int port = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) return std::nullopt;
  return port;
}

std::optional<int> port_from_args(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::optional<int> parsed;
    if (arg == "--port" && i + 1 < argc) {
      parsed = parse_port(argv[++i]);
    } else if (arg.starts_with("--port=")) {
      parsed = parse_port(arg.substr(7));
    }
    if (!parsed) return std::nullopt;
    port = *parsed;
  }
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  // The files it serves hold secrets, and so does its token: no core dump
  // of this process, and no other process of the user may attach to it or
  // read its memory.
  prctl(PR_SET_DUMPABLE, 0);

  const std::optional<int> port = port_from_args(argc, argv);
  if (!port) {
    std::cerr << "usage: tessary-devhost [--port N]   (N = 0 picks a free port)\n";
    return 2;
  }

  // SIGINT and SIGTERM are taken by sigwait below, never by a handler; they
  // are blocked before any thread starts so that every thread inherits that.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  auto token = tessary::devhost::AccessToken::generate();
  if (!token) {
    std::cerr << "tessary-devhost: " << token.error() << "\n";
    return 1;
  }
  const std::string token_text = token->text();

  // Destroyed in reverse: the server, the core (its watch's thread joined,
  // so nothing posts any more), then the stream.
  tessary::devhost::NoticeStream notices;
  tessary::CoreService core;
  core.notices().attach([&notices](std::string notice) { notices.post(std::move(notice)); });
  tessary::devhost::DevhostServer server(core.dispatcher(), std::move(*token), notices);

  const int bound = server.bind(*port);
  if (bound < 0) {
    std::cerr << "tessary-devhost: cannot listen on 127.0.0.1:" << *port << "\n";
    return 1;
  }
  // The socket listens from bind on: a client that connects now is queued
  // and served as soon as the loop below starts.
  // In the fragment, which a browser keeps to the page and never sends.
  std::cout << "listening on http://127.0.0.1:" << bound << "/#token=" << token_text << std::endl;

  std::atomic<bool> served{true};
  std::atomic<bool> finished{false};
  std::thread loop([&] {
    served = server.serve();
    finished = true;
  });
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);

  // Scans in progress hold request threads; ask them to end so the server
  // can stop promptly.
  core.end_scans();
  // A stop that came before the loop started would be lost.
  while (!server.running() && !finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server.stop();
  loop.join();
  return served ? 0 : 1;
}
