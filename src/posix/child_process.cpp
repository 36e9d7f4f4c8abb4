#include "posix/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "posix/unique_fd.h"

extern char** environ;

namespace tessary {
namespace {

// Sends every byte it will take; a peer that is gone ends the input quietly.
void send_input(int fd, std::string_view input) {
  while (!input.empty()) {
    const ssize_t n = ::send(fd, input.data(), input.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    input.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Everything the child wrote. A child that leaves with part of its input
// unread resets the connection; what it wrote before that is still read.
std::expected<std::string, AppError> receive_output(int fd) {
  std::string output;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno == ECONNRESET) {
      return output;
    } else if (errno != EINTR) {
      return std::unexpected(AppError::from_errno(errno));
    }
  }
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::expected<ChildOutcome, AppError> run_child(const std::string& program, std::string_view input) {
  // One socket carries both directions: unlike a pipe, a send to a child
  // that is gone can be told not to raise SIGPIPE.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return std::unexpected(AppError::from_errno(errno));
  }
  UniqueFd ours(ends[0]);
  UniqueFd theirs(ends[1]);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // dup2 leaves the copies open across exec; the originals close there.
  posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDOUT_FILENO);
  // Whatever a library here opened without close-on-exec stays here too.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return std::unexpected(AppError::from_errno(spawned));
  theirs.reset();

  send_input(ours.get(), input);
  ::shutdown(ours.get(), SHUT_WR);
  auto output = receive_output(ours.get());
  const int status = wait_for(pid);
  if (!output) return std::unexpected(output.error());
  return ChildOutcome{status, std::move(*output)};
}

}  // namespace tessary
