#pragma once
// The one error type of every core command. Errors are values: nothing in the
// core throws across the bridge.

#include <string>
#include <string_view>

namespace tessary {

struct AppError {
  // Declaration order is part of the wire contract.
  enum class Kind { InvalidRootPath, PathNotAllowed, ScanCanceled, IoError, FileChanged };
  // What kind of failure an IoError or FileChanged is, for the page to pick
  // its sentence by: the message is for people and may be reworded.
  enum class Reason {
    Other,
    NotFound,
    PermissionDenied,
    ReadOnlyFileSystem,
    NoSpace,
    TooLarge,
    NotRegularFile,
    NotUtf8Name,
    TimedOut,
    ChangedOnDisk,
    // A save that was to keep the file's earlier content in its history and
    // could not: nothing was written. `cause` says why the version failed.
    HistoryUnavailable,
    // A save over a file its owner may not write, or this user cannot: the
    // page asks before it passes the flag that replaces it all the same.
    ReadOnly,
    // A new file's name is taken, or is not one the page may give.
    AlreadyExists,
    InvalidName,
    // The host has no desktop clipboard, or no display to hold one.
    ClipboardUnavailable,
    // The desktop's trash cannot take the file (none on its file system).
    TrashUnavailable,
    // A .gitignore was asked for in a folder that no repository holds.
    NotInRepository,
  };

  Kind kind = Kind::IoError;
  std::string message;  // set for IoError only
  // What an OS failure was, so that code deciding on it asks for the number
  // (ENOENT, EACCES, ...) rather than comparing texts. Not on the wire.
  int os_error = 0;
  // The path the failure concerns, where the failing step knows it.
  std::string path;
  Reason reason = Reason::Other;
  // For HistoryUnavailable: the reason of the failure underneath.
  Reason cause = Reason::Other;

  static AppError invalid_root_path() { return {Kind::InvalidRootPath, {}, 0, {}}; }
  static AppError path_not_allowed() { return {Kind::PathNotAllowed, {}, 0, {}}; }
  static AppError scan_canceled() { return {Kind::ScanCanceled, {}, 0, {}}; }
  // A save whose target is no longer what the page read: written by another
  // program meanwhile, or gone.
  static AppError file_changed() { return {Kind::FileChanged, {}, 0, {}, Reason::ChangedOnDisk}; }
  // An IoError from an already rendered display text.
  static AppError io(std::string message, Reason reason = Reason::Other) {
    return {Kind::IoError, std::move(message), 0, {}, reason};
  }
  // An OS error as the platform renders it: "<description> (os error N)",
  // keeping the number, its reason (and the path, when given).
  static AppError from_errno(int err, std::string path = {});
  // A save stopped because its history could not take the earlier content:
  // `why`'s text and reason kept as the message and the cause.
  static AppError history_unavailable(const AppError& why);

  // The same failure as the page sees it (an OS error's text holds its
  // number): the number and path kept beside it are context, not identity.
  friend bool operator==(const AppError& a, const AppError& b) {
    return a.kind == b.kind && a.message == b.message && a.reason == b.reason;
  }
};

// `error`, said to concern `path` when it is an IoError or FileChanged that
// names no path yet (the page names the file in its sentence from it).
AppError concerning(AppError error, std::string_view path);

// What an OS error number says of the failure (Other for the rest).
AppError::Reason reason_of_errno(int err);

// Name of the reason as written in JSON ("notFound", ...).
std::string_view reason_name(AppError::Reason reason);

// "<strerror text> (os error N)", the display text of an OS error number.
std::string os_error_text(int err);

// Name of the alternative as written in JSON ("IoError", ...).
std::string_view kind_name(AppError::Kind kind);

}  // namespace tessary
