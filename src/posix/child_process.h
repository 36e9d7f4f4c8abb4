#pragma once
// Running a helper program to its end, feeding it input and collecting what
// it writes.

#include <expected>
#include <string>
#include <string_view>

#include "wire/app_error.h"

namespace tessary {

struct ChildOutcome {
  int wait_status = 0;  // as waitpid reports it
  std::string output;   // everything it wrote on its standard output
};

// Runs `program` (a path; no search) with no arguments and this process's
// environment. Its standard input carries `input`, then ends; its standard
// output is collected to the end; its standard error is this process's.
// Nothing else is handed over: every other descriptor stays here, and the
// child starts with no signal blocked and SIGPIPE at its default. Returns once it has ended.
// The input is sent in full before any output is read, so the child must
// read its input to the end before it writes more than a socket buffer
// holds. A child that stops reading early is not an error: the rest of the
// input is dropped (no SIGPIPE reaches this process).
// Errors: IoError with the OS text when the program cannot be started
// (missing, not executable) or a socket cannot be made.
// Thread: any (posix_spawn, no fork of a threaded process).
std::expected<ChildOutcome, AppError> run_child(const std::string& program, std::string_view input);

}  // namespace tessary
