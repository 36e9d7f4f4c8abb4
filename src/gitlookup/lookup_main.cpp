// tessary-git-lookup: the app's git lookups, in a process of their own.
// Reads NUL-ended canonical paths on standard input up to its end, then
// writes one verdict line per path on standard output and exits 0; when the
// lookup cannot run at all it writes the reason instead and exits 1. The
// app has checked every path against the last scan before sending it.

#include <unistd.h>

#include "gitlookup/git_lookup.h"
#include "posix/file_io.h"
#include "wire/git_lookup_text.h"

namespace {

// The reason the lookup cannot run, for the app to pass on.
int fail(const tessary::AppError& error) {
  (void)tessary::write_all(STDOUT_FILENO, error.message + "\n");
  return 1;
}

}  // namespace

int main() {
  using namespace tessary;
  const auto input = read_all(STDIN_FILENO);
  if (!input) return fail(input.error());
  const auto verdicts = lookup_git_states(decode_lookup_paths(*input));
  if (!verdicts) return fail(verdicts.error());
  return write_all(STDOUT_FILENO, encode_verdicts(*verdicts)) ? 0 : 1;
}
