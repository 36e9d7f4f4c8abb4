#include "watch/file_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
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
  ASSERT_TRUE(watch.watch(tree.root() + "/app/../app/.env"));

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

// Each case ends with one outside change: it must be the only notice, which
// shows that nothing before it notified (events are handled in order).
TEST_F(FileWatchTest, OwnChangesNeighboursAndUnwatchedFilesDoNotNotify) {
  const std::string env = tree.file("app/.env", "A=1\n");
  ASSERT_TRUE(watch.watch(env));

  tree.file("app/.env.local", "B=1\n");  // a neighbour in the same folder
  watch.begin_own_change(env);
  const std::string temp = tree.file("app/.env.tmp", "A=own\n");
  ASSERT_EQ(std::rename(temp.c_str(), env.c_str()), 0);  // a save of our own
  watch.end_own_change(env);
  tree.file("app/.env", "A=outside\n");
  EXPECT_EQ(notices.wait_for(1), std::vector<std::string>{env});

  // Watching another file forgets the first.
  const std::string other = tree.file("lib/.env", "C=1\n");
  ASSERT_TRUE(watch.watch(other));
  tree.file("app/.env", "A=unwatched\n");
  tree.file("lib/.env", "C=2\n");
  EXPECT_EQ(notices.wait_for(2), (std::vector<std::string>{env, other}));

  watch.clear();
  tree.file("lib/.env", "C=3\n");
  ASSERT_TRUE(watch.watch(env));
  tree.file("app/.env", "A=last\n");
  EXPECT_EQ(notices.wait_for(3), (std::vector<std::string>{env, other, env}));
}

TEST_F(FileWatchTest, AFolderThatCannotBeWatchedIsReported) {
  EXPECT_FALSE(watch.watch(tree.path("missing/.env")));
}

}  // namespace
}  // namespace tessary
