// Who can read what a save makes: the temporary file and the backup are
// private from the moment they appear, and end up with the target's group,
// extended attributes and ACL, never with more access than the target.

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "env_fixture.h"
#include "envfile/env_writer.h"

namespace tessary {
namespace {

using namespace testing_support;

constexpr WriteOptions kBackup{true};

std::string outcome(const std::expected<void, AppError>& r) { return r ? "ok" : describe(r.error()); }

// The value of extended attribute `name` of `path` (not followed), or
// nothing when it has none.
std::optional<std::string> xattr_of(const std::string& path, const std::string& name) {
  const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
  if (size < 0) return std::nullopt;
  std::string value(static_cast<std::size_t>(size), '\0');
  const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
  if (got < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(got));
  return value;
}

void set_xattr(const std::string& path, const std::string& name, const std::string& value) {
  ASSERT_EQ(::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
}

// setfacl, installed by scripts/bootstrap: the system's own tool, so the
// ACLs the tests build are real ones.
void setfacl(const std::string& args, const std::string& path) {
  const std::string command = "setfacl " + args + " '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

constexpr auto kAccessAcl = "system.posix_acl_access";

struct Made {
  std::string name;
  int mode;  // -1 when the file was gone before it could be looked at
};

// Records the mode of every file created in `folder`, looked at as soon as
// inotify reports its creation.
class CreationWatch {
 public:
  explicit CreationWatch(const std::string& folder)
      : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
        inotify_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    EXPECT_GE(folder_, 0);
    EXPECT_GE(::inotify_add_watch(inotify_, folder.c_str(), IN_CREATE), 0);
    thread_ = std::thread([this] { run(); });
  }
  ~CreationWatch() {
    if (thread_.joinable()) stop();
    ::close(inotify_);
    ::close(folder_);
  }
  // Ends the watch and hands over what it saw.
  std::vector<Made> stop() {
    stopping_ = true;
    thread_.join();
    drain();
    return std::move(made_);
  }

 private:
  void run() {
    while (!stopping_) {
      pollfd p{inotify_, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) drain();
    }
  }
  void drain() {
    alignas(inotify_event) char buffer[16 * 1024];
    ssize_t n;
    while ((n = ::read(inotify_, buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0) {
          struct stat st {};
          const bool found = ::fstatat(folder_, event->name, &st, AT_SYMLINK_NOFOLLOW) == 0;
          made_.push_back({event->name, found ? static_cast<int>(st.st_mode & 07777) : -1});
        }
        at += sizeof(inotify_event) + event->len;
      }
    }
  }

  int folder_;
  int inotify_;
  std::atomic<bool> stopping_{false};
  std::vector<Made> made_;
  std::thread thread_;
};

class WriterAccess : public RegisteredEnvFile {
 protected:
  // The one backup in the folder.
  std::string backup() const {
    for (const auto& name : names_in(folder())) {
      if (name.starts_with("..env.backup-")) return folder() + "/" + name;
    }
    ADD_FAILURE() << "no backup";
    return {};
  }
};

TEST_F(WriterAccess, TemporaryFilesAndBackupsArePrivateWhenTheyAppear) {
  // Under an empty creation mask a file created with the default bits would
  // be readable and writable by everyone until narrowed. The target's many
  // attributes are copied between creation and the final bits, so a file
  // that started open would stay open long enough to be seen here.
  ASSERT_EQ(::chmod(env.c_str(), 0600), 0);
  for (int i = 0; i < 100; ++i) set_xattr(env, "user.k" + std::to_string(i), "v");
  const mode_t saved_mask = ::umask(0);
  CreationWatch watch(folder());
  int saves = 0;
  for (; saves < 20; ++saves) {
    const std::string content = "A=" + std::to_string(saves) + "\n" + std::string(20'000, 'x');
    if (outcome(write_env_file(state, env, content, kBackup)) != "ok") break;
  }
  const auto made = watch.stop();
  ::umask(saved_mask);
  ASSERT_EQ(saves, 20);

  int temps = 0, backups = 0;
  for (const auto& m : made) {
    const bool temp = m.name.starts_with("..env.tmp-");
    ASSERT_TRUE(temp || m.name.starts_with("..env.backup-")) << m.name;
    if (m.mode < 0) continue;  // renamed over the target before it was seen
    EXPECT_EQ(m.mode, 0600) << m.name;
    ++(temp ? temps : backups);
  }
  EXPECT_EQ(backups, 20);
  EXPECT_GT(temps, 0) << "no temporary file was seen before its rename";
  EXPECT_EQ(mode_of(env), 0600u);
}

TEST_F(WriterAccess, KeepsTheGroupTheAttributesAndTheAclOfTheTarget) {
  ASSERT_EQ(::chown(env.c_str(), 0, kNobody), 0);
  set_xattr(env, "user.plain", "1");
  set_xattr(env, "user.binary", std::string("\0\x01\xFF", 3));
  set_xattr(env, "user.large", std::string(3000, 'l'));
  setfacl("-m u:65534:r,g:0:r", env);  // a named user and group; the mask is r
  const auto acl = xattr_of(env, kAccessAcl);
  ASSERT_TRUE(acl.has_value());
  const mode_t mode = mode_of(env);

  ASSERT_EQ(outcome(write_env_file(state, env, "NEW=1\n", kBackup)), "ok");
  for (const std::string& made : {env, backup()}) {
    SCOPED_TRACE(made);
    struct stat st {};
    ASSERT_EQ(::lstat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(xattr_of(made, "user.plain"), "1");
    EXPECT_EQ(xattr_of(made, "user.binary"), std::string("\0\x01\xFF", 3));
    EXPECT_EQ(xattr_of(made, "user.large"), std::string(3000, 'l'));
    EXPECT_EQ(xattr_of(made, kAccessAcl), acl);
  }
  EXPECT_EQ(read_bytes(env), "NEW=1\n");
  EXPECT_EQ(read_bytes(backup()), "OLD=1\n");
  // The named user of the ACL can read the saved file, as before.
  EXPECT_EQ(run_as_nobody([&] { return read_bytes(env); }), "NEW=1\n");
}

TEST_F(WriterAccess, DropsAnAclInheritedFromTheFolderThatTheTargetLacks) {
  // The folder's default ACL came after the target, which has none: a new
  // file would inherit it and, once given the target's bits, let the named
  // user read the secrets.
  setfacl("-d -m u:65534:rw", folder());
  ASSERT_FALSE(xattr_of(env, kAccessAcl).has_value());
  ASSERT_EQ(outcome(write_env_file(state, env, "NEW=1\n", kBackup)), "ok");
  for (const std::string& made : {env, backup()}) {
    EXPECT_FALSE(xattr_of(made, kAccessAcl).has_value()) << made;
    EXPECT_EQ(mode_of(made), 0640u) << made;
    EXPECT_EQ(run_as_nobody([&] {
                const int fd = ::open(made.c_str(), O_RDONLY);
                const std::string result = fd >= 0 ? "readable" : std::string(strerror(errno));
                if (fd >= 0) ::close(fd);
                return result;
              }),
              "Permission denied")
        << made;
  }
}

TEST_F(WriterAccess, AGroupThatCannotBeKeptLeavesOnlyTheOwnersBits) {
  // The unprivileged owner of a file whose group it is not a member of: the
  // new file cannot be given that group, so neither its group nor others may
  // read it, and the ACL, whose entries are read against the group, is not
  // copied. Its own attributes still are.
  give_to_nobody(folder());
  ASSERT_EQ(::chown(env.c_str(), kNobody, 0), 0);
  set_xattr(env, "user.note", "kept");
  setfacl("-m g:0:rw", env);
  const std::string got = run_as_nobody([&] { return outcome(write_env_file(state, env, "NEW=1\n", kBackup)); });
  ASSERT_EQ(got, "ok");
  EXPECT_EQ(read_bytes(env), "NEW=1\n");
  const std::string copy = backup();
  EXPECT_EQ(names_in(folder()), (std::set<std::string>{".env", copy.substr(folder().size() + 1)}));
  for (const std::string& made : {env, copy}) {
    SCOPED_TRACE(made);
    struct stat st {};
    ASSERT_EQ(::lstat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(xattr_of(made, kAccessAcl).has_value());
    EXPECT_EQ(xattr_of(made, "user.note"), "kept");
  }
}

// Root saving another user's private file: the file and its backup stay
// the owner's (user and group), so the owner can still read both, and
// nobody else can.
TEST_F(WriterAccess, RootKeepsTheOwnerOfAnotherUsersFile) {
  ASSERT_EQ(::geteuid(), 0u) << "this suite runs as root";
  constexpr gid_t kUsers = 100;
  ASSERT_EQ(::chown(env.c_str(), kNobody, kUsers), 0);
  ASSERT_EQ(::chmod(env.c_str(), 0600), 0);
  set_xattr(env, "user.note", "kept");
  ASSERT_EQ(outcome(write_env_file(state, env, "NEW=1\n", kBackup)), "ok");
  for (const std::string& made : {env, backup()}) {
    SCOPED_TRACE(made);
    struct stat st {};
    ASSERT_EQ(::lstat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kUsers);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(xattr_of(made, "user.note"), "kept");
  }
  EXPECT_EQ(run_as_nobody([&] { return read_bytes(env) + read_bytes(backup()); }), "NEW=1\nOLD=1\n");
}

}  // namespace
}  // namespace tessary
