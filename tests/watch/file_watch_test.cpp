#include "watch/file_watch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace tessary {
namespace {

using test_support::TempTree;

// Collects notices; waits for the n-th with a bound that only keeps a broken
// watch from hanging the suite.
class Notices {
 public:
  FileWatch::Notify sink() {
    return [this](const std::string& path) {
      std::scoped_lock lock(mutex_);
      paths_.push_back(path);
      arrived_.notify_all();
    };
  }
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return paths_.size() >= count; });
    return paths_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> paths_;
};

class FileWatchTest : public ::testing::Test {
 protected:
  TempTree tree;
  Notices notices;
  FileWatch watch{notices.sink()};
};

TEST_F(FileWatchTest, EachKindOfOutsideChangeNotifiesOnce) {
  const std::string env = tree.file("app/.env", "A=1\n");
  ASSERT_TRUE(watch.watch({tree.root() + "/app/../app/.env"}));

  tree.file("app/.env", "A=2\n");  // written in place
  EXPECT_EQ(notices.wait_for(1), std::vector<std::string>{tree.root() + "/app/../app/.env"});

  const std::string other = tree.file("app/.env.next", "A=3\n");
  ASSERT_EQ(std::rename(other.c_str(), env.c_str()), 0);  // replaced by a rename
  EXPECT_EQ(notices.wait_for(2).size(), 2u);

  ASSERT_EQ(std::remove(env.c_str()), 0);  // deleted
  EXPECT_EQ(notices.wait_for(3).size(), 3u);

  tree.file("app/.env", "A=4\n");  // and made again
  EXPECT_EQ(notices.wait_for(4).size(), 4u);
}

// Clocks of many file systems tick coarsely, so a rewrite can keep size and
// modification time; the content tells. A change of mode alone is no change.
TEST_F(FileWatchTest, ARewriteThatKeepsSizeAndTimeNotifiesAndAModeChangeDoesNot) {
  const std::string env = tree.file("app/.env", "A=1\n");
  struct stat before {};
  ASSERT_EQ(::stat(env.c_str(), &before), 0);
  ASSERT_TRUE(watch.watch({env}));

  // Mode changed, then opened for writing and closed: an event that names
  // the file, but the same text.
  ASSERT_EQ(::chmod(env.c_str(), 0600), 0);
  std::ofstream(env, std::ios::app).close();
  tree.file("app/.env", "A=2\n", 0600);
  const std::array<timespec, 2> times{before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, env.c_str(), times.data(), 0), 0);
  struct stat after {};
  ASSERT_EQ(::stat(env.c_str(), &after), 0);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(notices.wait_for(1), std::vector<std::string>{env});

  ASSERT_EQ(::chmod(env.c_str(), 0644), 0);
  tree.file("app/.env", "A=3\n");  // the next outside change is the second notice
  EXPECT_EQ(notices.wait_for(2), (std::vector<std::string>{env, env}));
}

// Each case ends with one outside change: it must be the only notice, which
// shows that nothing before it notified (events are handled in order).
TEST_F(FileWatchTest, OwnChangesNeighboursAndUnwatchedFilesDoNotNotify) {
  const std::string env = tree.file("app/.env", "A=1\n");
  ASSERT_TRUE(watch.watch({env}));

  tree.file("app/.env.local", "B=1\n");  // a neighbour in the same folder
  watch.begin_own_change(env);
  const std::string temp = tree.file("app/.env.tmp", "A=own\n");
  ASSERT_EQ(std::rename(temp.c_str(), env.c_str()), 0);  // a save of our own
  watch.end_own_change(env);
  tree.file("app/.env", "A=outside\n");
  EXPECT_EQ(notices.wait_for(1), std::vector<std::string>{env});

  // A set in place of the one before: the file left out is no longer watched.
  const std::string other = tree.file("lib/.env", "C=1\n");
  ASSERT_TRUE(watch.watch({other}));
  tree.file("app/.env", "A=unwatched\n");
  tree.file("lib/.env", "C=2\n");
  EXPECT_EQ(notices.wait_for(2), (std::vector<std::string>{env, other}));

  watch.clear();
  tree.file("lib/.env", "C=3\n");
  ASSERT_TRUE(watch.watch({env}));
  tree.file("app/.env", "A=last\n");
  EXPECT_EQ(notices.wait_for(3), (std::vector<std::string>{env, other, env}));
}

TEST_F(FileWatchTest, SeveralFilesEachNotifyWithTheirOwnPath) {
  const std::string env = tree.file("app/.env", "A=1\n");
  const std::string example = tree.file("app/.env.example", "A=\n");
  const std::string elsewhere = tree.file("lib/.env", "B=1\n");
  ASSERT_TRUE(watch.watch({env, example, elsewhere}));

  tree.file("app/.env.example", "A=\nB=\n");
  EXPECT_EQ(notices.wait_for(1), std::vector<std::string>{example});
  tree.file("lib/.env", "B=2\n");
  EXPECT_EQ(notices.wait_for(2), (std::vector<std::string>{example, elsewhere}));
  // Named again, a file keeps the state it was known in: its own change
  // between the two calls still notifies once.
  ASSERT_TRUE(watch.watch({env, elsewhere}));
  tree.file("app/.env", "A=2\n");
  EXPECT_EQ(notices.wait_for(3), (std::vector<std::string>{example, elsewhere, env}));
}

// The folder goes (removed, renamed away, replaced) and the file comes back
// in a folder of the same path: the watch follows it there.
TEST_F(FileWatchTest, AFolderThatIsRemovedReplacedOrNotYetMadeIsFollowed) {
  namespace fs = std::filesystem;
  const std::string env = tree.file("app/.env", "A=1\n");
  ASSERT_TRUE(watch.watch({env}));

  fs::remove_all(tree.path("app"));  // the file is gone with its folder
  EXPECT_EQ(notices.wait_for(1).size(), 1u);
  tree.file("app/.env", "A=2\n");  // made again, folder and all
  EXPECT_EQ(notices.wait_for(2).size(), 2u);

  tree.file("next/.env", "A=3\n");
  fs::rename(tree.path("app"), tree.path("old"));
  fs::rename(tree.path("next"), tree.path("app"));  // replaced by a rename
  const auto after_replace = notices.wait_for(3);
  EXPECT_EQ(after_replace.size(), 3u);
  tree.file("app/.env", "A=4\n");  // the new folder is the one watched
  EXPECT_EQ(notices.wait_for(4).size(), 4u);
  tree.file("old/.env", "A=5\n");  // the old one is not
  const std::string later = tree.file("deep/down/.env", "X=1\n");
  fs::remove_all(tree.path("deep"));
  ASSERT_TRUE(watch.watch({env, later}));
  tree.file("deep/down/.env", "X=2\n");  // a folder not there yet when watched
  EXPECT_EQ(notices.wait_for(5), (std::vector<std::string>{env, env, env, env, later}));
}

}  // namespace
}  // namespace tessary
