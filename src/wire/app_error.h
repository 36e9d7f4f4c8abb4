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

  static AppError invalid_root_path() { return {Kind::InvalidRootPath, {}}; }
  static AppError path_not_allowed() { return {Kind::PathNotAllowed, {}}; }
  static AppError scan_canceled() { return {Kind::ScanCanceled, {}}; }
  static AppError regex_error() { return {Kind::RegexError, {}}; }
  // A save whose target is no longer what the page read: written by another
  // program meanwhile, or gone.
  static AppError file_changed() { return {Kind::FileChanged, {}}; }
  // The only way an IoError is made: from an already rendered display text.
  static AppError io(std::string message) { return {Kind::IoError, std::move(message)}; }
  // An OS error as the platform renders it: "<description> (os error N)".
  static AppError from_errno(int err);

  friend bool operator==(const AppError&, const AppError&) = default;
};

// "<strerror text> (os error N)", the display text of an OS error number.
std::string os_error_text(int err);

// Name of the alternative as written in JSON ("IoError", ...).
std::string_view kind_name(AppError::Kind kind);

}  // namespace tessary
