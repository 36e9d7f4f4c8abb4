#pragma once
// The answers a command call can end with, as the hosts relay them.

#include <string>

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

}  // namespace tessary
