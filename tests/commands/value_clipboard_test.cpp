// The clearing of a copied value, on a clipboard and clock of the test's own.

#include "commands/value_clipboard.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "commands/dispatcher.h"

namespace tessary {
namespace {

// A clipboard that others may write to, and a clock the test moves.
class FakePort : public ClipboardPort {
 public:
  std::string text;
  std::uint64_t owner = 0;  // the placement holding the text; 0: another program's
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;

  std::expected<std::uint64_t, AppError> put(const std::string& value) override {
    text = value;
    owner = ++placements_;
    return owner;
  }
  bool still_holds(std::uint64_t placement) override { return owner == placement; }
  void clear() override {
    text.clear();
    owner = 0;
  }
  void after(std::chrono::milliseconds delay, std::function<void()> task) override {
    timers.emplace_back(delay, std::move(task));
  }
  void another_program_copies(const std::string& value) {
    text = value;
    owner = 0;
  }
  void run_timer(std::size_t i) { timers.at(i).second(); }

 private:
  std::uint64_t placements_ = 0;
};

TEST(ValueClipboard, ClearsOnlyWhatItStillHolds) {
  FakePort port;
  ValueClipboard clipboard;
  clipboard.attach(&port);

  ASSERT_TRUE(clipboard.copy("s3cret"));
  EXPECT_EQ(port.text, "s3cret");
  ASSERT_EQ(port.timers.size(), 1u);
  EXPECT_EQ(port.timers[0].first, std::chrono::seconds(30));
  port.run_timer(0);
  EXPECT_EQ(port.text, "");

  // Someone copied something else meanwhile: theirs stays.
  ASSERT_TRUE(clipboard.copy("s3cret"));
  port.another_program_copies("a link");
  port.run_timer(1);
  EXPECT_EQ(port.text, "a link");

  // A second value of ours: the first copy's timer leaves it, its own clears it.
  ASSERT_TRUE(clipboard.copy("first"));
  ASSERT_TRUE(clipboard.copy("second"));
  port.run_timer(2);
  EXPECT_EQ(port.text, "second");
  port.run_timer(3);
  EXPECT_EQ(port.text, "");
}

TEST(ValueClipboard, WithoutADesktopClipboardItSaysSo) {
  ValueClipboard clipboard;
  const auto copied = clipboard.copy("x");
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().reason, AppError::Reason::ClipboardUnavailable);

  // Through the dispatcher, as the devhost runs it: answered at once.
  AppState state;
  Dispatcher dispatcher(state, nullptr, {}, nullptr, &clipboard);
  std::promise<Answer> answer;
  dispatcher.dispatch(R"({"cmd":"copy_value","value":"x"})", [&](Answer a) { answer.set_value(std::move(a)); });
  const Answer got = answer.get_future().get();
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.json, R"({"type":"IoError","message":"this host has no desktop clipboard","reason":"clipboardUnavailable"})");
}

}  // namespace
}  // namespace tessary
