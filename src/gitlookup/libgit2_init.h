#pragma once
#include <expected>

#include "wire/app_error.h"

namespace tessary {

// Makes libgit2 ready for use on any thread: initialised on the first call
// (a function-local static, so concurrent first calls initialise it once),
// then left up until the process ends. It is never shut down on purpose: a
// shutdown in a static destructor could pull the library from under a worker
// still running a lookup when the process exits, and the end of the process
// releases what it holds anyway.
// Errors: IoError with libgit2's text when it cannot be initialised (every
// later call fails the same way).
std::expected<void, AppError> ensure_libgit2();

}  // namespace tessary
