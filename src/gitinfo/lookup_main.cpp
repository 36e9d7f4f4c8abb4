// tessary-git-lookup: the app's git lookups, in a process of their own.
// Reads NUL-ended canonical paths on standard input up to its end, then
// writes one verdict line per path on standard output and exits 0; when the
// lookup cannot run at all it writes the reason instead and exits 1. The
// app has checked every path against the last scan before sending it.

#include <unistd.h>

#include "gitinfo/git_lookup.h"
#include "posix/file_io.h"
#include "wire/git_lookup_text.h"

int main() {
  using namespace tessary;
  const auto input = read_all(STDIN_FILENO);
  if (!input) {
    (void)write_all(STDOUT_FILENO, input.error().message + "\n");
    return 1;
  }
  const auto verdicts = lookup_git_states(decode_lookup_paths(*input));
  if (!verdicts) {
    (void)write_all(STDOUT_FILENO, verdicts.error().message + "\n");
    return 1;
  }
  return write_all(STDOUT_FILENO, encode_verdicts(*verdicts)) ? 0 : 1;
}
