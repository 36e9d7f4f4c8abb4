// Fuzzes the dispatcher with arbitrary message bytes: every message gets
// exactly one answer, that answer is JSON of the right kind, and nothing
// crashes. The file commands are replaced by fakes (fake_commands.cpp,
// fake_git_status.cpp) so that no input can make the fuzzer walk or write the
// real file system or read a repository.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "guard/app_state.h"
#include "commands/dispatcher.h"
#include "wire/json.h"

namespace {

void check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) {
    __builtin_printf("invariant broken: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
  }
}

struct Tally {
  std::mutex mutex;
  int calls = 0;
  tessary::Answer last;
};

void check_answer(const tessary::Answer& answer) {
  const auto value = tessary::Json::parse(answer.json, nullptr, false);
  check(!value.is_discarded(), "answer is JSON", answer.json);
  if (answer.ok) {
    check(value.is_null() || value.is_object() || value.is_array(), "success is null, a record or a list",
          answer.json);
    if (value.is_array()) {
      for (const auto& item : value) check(item.is_object(), "a list holds records", answer.json);
    }
  } else if (value.is_object()) {
    check(value.contains("type") && value["type"].is_string(), "failure object is an AppError", answer.json);
  } else {
    check(value.is_string(), "failure is an AppError or a text", answer.json);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  Tally tally;
  {
    tessary::AppState state;
    tessary::Dispatcher dispatcher(state);
    dispatcher.dispatch(message, [&tally](tessary::Answer answer) {
      std::scoped_lock lock(tally.mutex);
      ++tally.calls;
      tally.last = std::move(answer);
    });
  }  // joins a scan's worker, so every answer is in
  check(tally.calls == 1, "exactly one answer");
  check_answer(tally.last);
  return 0;
}
