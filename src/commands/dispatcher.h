#pragma once
// The command layer shared by both hosts. A host hands every page message to
// dispatch() and relays the one answer it gets back.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "guard/app_state.h"
#include "watch/file_watch.h"

namespace tessary {

// One answer: `ok` selects the page's success or failure path; `json` is the
// value serialised as JSON text (the result record, null, an AppError object,
// or a bare JSON string for a call that failed before its command ran).
struct Answer {
  bool ok = false;
  std::string json;
};

using Reply = std::function<void(Answer)>;

class Dispatcher {
 public:
  // With a `watch`, each file read successfully becomes the watched one, and
  // saves are bracketed as the app's own changes. The watch outlives the
  // dispatcher. `git_lookup`: the git lookup helper that git_status runs
  // (see locate_git_lookup; empty: git_status fails with an IoError).
  explicit Dispatcher(AppState& state, FileWatch* watch = nullptr, std::string git_lookup = {});
  // Asks running scans to stop, kills running git lookups (answered with an
  // IoError), and waits for their threads; their replies still run.
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // `message` is a JSON object: {"cmd": name, ...argument fields}. `reply` is
  // called exactly once: right away for reads, writes, cancels and bad
  // messages; from a worker thread when a scan or a git_status ends. Never
  // throws: an exception inside a command is answered as an IoError.
  void dispatch(std::string_view message, Reply reply) noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessary
