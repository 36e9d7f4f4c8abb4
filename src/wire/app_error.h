#pragma once
// The one error type of every core command. Errors are values: nothing in the
// core throws across the bridge.

#include <string>
#include <string_view>

namespace tessary {

struct AppError {
  // Declaration order is part of the wire contract.
  enum class Kind { InvalidRootPath, PathNotAllowed, ScanCanceled, IoError, RegexError, FileChanged };

  Kind kind = Kind::IoError;
  std::string message;  // set for IoError only
  // Not on the wire: what an OS failure was, so that code deciding on it
  // asks for the number (ENOENT, EACCES, ...) rather than comparing texts,
  // and the path it concerned, where the failing step knows it.
  int os_error = 0;
  std::string path;

  static AppError invalid_root_path() { return {Kind::InvalidRootPath, {}, 0, {}}; }
  static AppError path_not_allowed() { return {Kind::PathNotAllowed, {}, 0, {}}; }
  static AppError scan_canceled() { return {Kind::ScanCanceled, {}, 0, {}}; }
  static AppError regex_error() { return {Kind::RegexError, {}, 0, {}}; }
  // A save whose target is no longer what the page read: written by another
  // program meanwhile, or gone.
  static AppError file_changed() { return {Kind::FileChanged, {}, 0, {}}; }
  // The only way an IoError is made: from an already rendered display text.
  static AppError io(std::string message) { return {Kind::IoError, std::move(message), 0, {}}; }
  // An OS error as the platform renders it: "<description> (os error N)",
  // keeping the number (and the path, when given).
  static AppError from_errno(int err, std::string path = {});

  // The same failure as the page sees it (an OS error's text holds its
  // number): the number and path kept beside it are context, not identity.
  friend bool operator==(const AppError& a, const AppError& b) { return a.kind == b.kind && a.message == b.message; }
};

// "<strerror text> (os error N)", the display text of an OS error number.
std::string os_error_text(int err);

// Name of the alternative as written in JSON ("IoError", ...).
std::string_view kind_name(AppError::Kind kind);

}  // namespace tessary
