#include "posix/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "posix/unique_fd.h"

extern char** environ;

namespace tessary {
namespace {

using Clock = std::chrono::steady_clock;

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Ends a child that has not been reaped (so its pid cannot have been reused).
int kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  return wait_for(pid);
}

std::expected<pid_t, AppError> spawn(const std::string& program, int theirs) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // dup2 leaves the copies open across exec; the originals close there.
  posix_spawn_file_actions_adddup2(&actions, theirs, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, theirs, STDOUT_FILENO);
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
  return pid;
}

// A descriptor that turns readable when `pid` ends. Through syscall():
// glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage.
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Milliseconds left until `deadline`, rounded up so that a wait never ends
// just short of it; 0 once it has passed.
int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

}  // namespace

std::expected<ChildOutcome, AppError> run_child(const std::string& program, std::string_view input,
                                                const ChildLimits& limits) {
  const Clock::time_point deadline = Clock::now() + limits.time_limit;
  // One socket carries both directions: unlike a pipe, a send to a child
  // that is gone can be told not to raise SIGPIPE.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
    return std::unexpected(AppError::from_errno(errno));
  }
  UniqueFd ours(ends[0]);
  UniqueFd theirs(ends[1]);
  // The child's copies block as usual: the flag belongs to the shared file
  // description, so it is cleared before they are made.
  ::fcntl(theirs.get(), F_SETFL, ::fcntl(theirs.get(), F_GETFL) & ~O_NONBLOCK);
  const auto pid = spawn(program, theirs.get());
  if (!pid) return std::unexpected(pid.error());
  theirs.reset();

  // Readable once the child has ended, so its end wakes the wait below.
  UniqueFd ended(open_pidfd(*pid));
  if (!ended) {
    const int err = errno;
    kill_and_reap(*pid);
    return std::unexpected(AppError::from_errno(err));
  }

  ChildOutcome outcome;
  bool writing = true;
  bool reading = true;
  bool exited = false;
  if (input.empty()) {
    ::shutdown(ours.get(), SHUT_WR);
    writing = false;
  }
  char buffer[16 * 1024];
  while (reading || !exited) {
    const int wait_ms = milliseconds_until(deadline);
    if (wait_ms == 0) {
      outcome.end = ChildEnd::TimedOut;
      break;
    }
    const short want = static_cast<short>((writing ? POLLOUT : 0) | (reading ? POLLIN : 0));
    pollfd watched[3] = {
        {want != 0 ? ours.get() : -1, want, 0},
        {exited ? -1 : ended.get(), POLLIN, 0},
        {limits.stop != nullptr ? limits.stop->fd() : -1, POLLIN, 0},  // poll skips -1
    };
    const int ready = ::poll(watched, 3, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      const int err = errno;
      kill_and_reap(*pid);
      return std::unexpected(AppError::from_errno(err));
    }
    if (watched[2].revents != 0) {
      outcome.end = ChildEnd::Stopped;
      break;
    }
    const short got = watched[0].revents;
    if (writing && (got & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = ::send(ours.get(), input.data(), input.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      // A peer that is gone ends the input quietly.
      const bool gone = n < 0 && errno != EAGAIN && errno != EINTR;
      if (gone || input.empty()) {
        ::shutdown(ours.get(), SHUT_WR);
        writing = false;
      }
    }
    if (reading && (got & (POLLIN | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = ::recv(ours.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        outcome.output.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno == ECONNRESET) {
        // A child that leaves with part of its input unread resets the
        // connection; what it wrote before that has been read.
        reading = false;
      } else if (errno != EAGAIN && errno != EINTR) {
        const int err = errno;
        kill_and_reap(*pid);
        return std::unexpected(AppError::from_errno(err));
      }
    }
    if (watched[1].revents != 0) exited = true;
  }
  outcome.wait_status = outcome.end == ChildEnd::Exited ? wait_for(*pid) : kill_and_reap(*pid);
  return outcome;
}

}  // namespace tessary
