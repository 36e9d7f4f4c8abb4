#pragma once
// The answers a command call can end with, as the hosts relay them.

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "commands/dispatcher.h"
#include "wire/app_error.h"
#include "wire/json.h"

namespace tessary {

// Success with a value (a record, or null).
Answer success_answer(const Json& value);
// Failure of a command that ran: the AppError object.
Answer error_answer(const AppError& error);
// Failure before any command ran: a bare JSON string.
Answer text_failure_answer(const std::string& text);
// A command that threw: an IoError "internal error: <what>".
Answer internal_error_answer(const char* what);

// A result that its command wrote as JSON text itself (the batch read: a
// few MB, written directly in a third of the time the tree takes).
struct WrittenJson {
  std::string text;
};

// A command's own outcome: its result (or null) on success, its AppError on
// failure. Taken whole, so that a text the command wrote is moved on, not
// copied: a batch read's answer may be hundreds of MB.
template <class T>
Answer outcome_answer(std::expected<T, AppError> outcome) {
  if (!outcome) return error_answer(outcome.error());
  if constexpr (std::is_void_v<T>) {
    return success_answer(Json(nullptr));
  } else if constexpr (std::is_same_v<T, WrittenJson>) {
    return Answer{true, std::move(outcome->text)};
  } else {
    return success_answer(Json(*outcome));
  }
}

}  // namespace tessary
