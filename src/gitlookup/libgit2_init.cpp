/*
 * Starts libgit2 on first use and reports a failed start as an error value.
 */
#include "gitlookup/libgit2_init.h"

#include <git2.h>

#include <string>

namespace tessary {
namespace {

struct Library {
  Library() {
    if (git_libgit2_init() < 0) {
      const git_error* error = git_error_last();
      failure = std::string("libgit2 could not start: ") + (error && error->message ? error->message : "unknown error");
    }
  }
  std::string failure;  // empty when libgit2 is ready
};

}  // namespace

std::expected<void, AppError> ensure_libgit2() {
  // Built once, on the first call, while other threads wait; a failed start is remembered and not
  // retried.
  static const Library library;
  if (!library.failure.empty()) return std::unexpected(AppError::io(library.failure));
  return {};
}

}  // namespace tessary
