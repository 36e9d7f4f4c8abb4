#pragma once
// Running a helper program to its end, or to its time limit, feeding it input
// and collecting what it writes.

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "posix/stop_signal.h"
#include "wire/app_error.h"

namespace tessary {

// How long a child may take, counted from its start, and a signal that ends
// it early (none: only the time limit).
struct ChildLimits {
  std::chrono::milliseconds time_limit;
  const StopSignal* stop = nullptr;
};

enum class ChildEnd {
  Exited,    // it ended by itself; wait_status says how
  TimedOut,  // killed at its time limit
  Stopped,   // killed because the stop signal was raised
};

struct ChildOutcome {
  ChildEnd end = ChildEnd::Exited;
  int wait_status = 0;  // as waitpid reports it
  std::string output;   // everything it wrote on its standard output (up to its end)
};

// Runs `program` (a path; no search) with no arguments and this process's
// environment. Its standard input carries `input`, then ends; its standard
// output is collected to the end; its standard error is this process's.
// Nothing else is handed over: every other descriptor stays here, and the
// child starts with no signal blocked and SIGPIPE at its default. Input is
// sent while output is read, so neither side can wait on the other. A child
// that stops reading early is not an error: the rest of the input is dropped
// (no SIGPIPE reaches this process). A child still running (or still holding
// its output open) at `limits.time_limit`, or when `limits.stop` is raised,
// is killed (SIGKILL) and reaped, and the outcome says which; returns only
// once the child has been reaped.
// Errors: IoError with the OS text when the program cannot be started
// (missing, not executable), a socket cannot be made, or the child cannot be
// watched (the child is then killed and reaped).
// Thread: any (posix_spawn, no fork of a threaded process).
std::expected<ChildOutcome, AppError> run_child(const std::string& program, std::string_view input,
                                                const ChildLimits& limits);

}  // namespace tessary
