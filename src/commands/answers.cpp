#include "commands/answers.h"

namespace tessary {

Answer success_answer(const Json& value) { return Answer{true, json_text(value)}; }

Answer error_answer(const AppError& error) { return Answer{false, json_text(Json(error))}; }

Answer text_failure_answer(const std::string& text) { return Answer{false, json_text(Json(text))}; }

Answer internal_error_answer(const char* what) {
  return error_answer(AppError::io(std::string("internal error: ") + what));
}

}  // namespace tessary
