/*
 * Turns errno numbers into error values with display text and a reason, and gives the kind and
 * reason enums their JSON names. from_errno sends one number through both os_error_text and
 * reason_of_errno, so text, number and reason agree. history_unavailable and concerning work on an
 * error that already exists: one wraps it, the other fills in its path.
 */
#include "wire/app_error.h"

#include <cerrno>
#include <cstring>

namespace tessary {

std::string os_error_text(int err) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* text = strerror_r(err, buf, sizeof buf);
  // The text is copied into the result here because it may point into buf, which is gone after the
  // return.
  return std::string(text) + " (os error " + std::to_string(err) + ")";
}

AppError AppError::from_errno(int err, std::string path) {
  // The values follow the order of the members in AppError, so reordering those breaks this line;
  // cause keeps its default, Other.
  return {Kind::IoError, os_error_text(err), err, std::move(path), reason_of_errno(err)};
}

AppError AppError::history_unavailable(const AppError& why) {
  // Errors such as file_changed() have no message, so the kind's name stands in: the result then
  // reads "FileChanged", with cause ChangedOnDisk. The path of `why` is not carried over.
  AppError error = io(why.message.empty() ? std::string(kind_name(why.kind)) : why.message, Reason::HistoryUnavailable);
  error.cause = why.reason;
  error.os_error = why.os_error;
  return error;
}

AppError concerning(AppError error, std::string_view path) {
  const bool has_reason = error.kind == AppError::Kind::IoError || error.kind == AppError::Kind::FileChanged;
  // A path that is already set wins, so an outer caller cannot overwrite the one a failing step
  // recorded.
  if (has_reason && error.path.empty()) error.path = path;
  return error;
}

AppError::Reason reason_of_errno(int err) {
  using Reason = AppError::Reason;
  switch (err) {
    case ENOENT:
    // ENOTDIR means a parent in the path is not a folder, so no file can exist there either.
    case ENOTDIR: return Reason::NotFound;
    case EACCES:
    case EPERM: return Reason::PermissionDenied;
    case EROFS: return Reason::ReadOnlyFileSystem;
    case ENOSPC:
    case EDQUOT: return Reason::NoSpace;
    case EFBIG: return Reason::TooLarge;
    case ETIMEDOUT: return Reason::TimedOut;
    default: return Reason::Other;
  }
}

std::string_view reason_name(AppError::Reason reason) {
  using Reason = AppError::Reason;
  switch (reason) {
    case Reason::Other: return "other";
    case Reason::NotFound: return "notFound";
    case Reason::PermissionDenied: return "permissionDenied";
    case Reason::ReadOnlyFileSystem: return "readOnlyFileSystem";
    case Reason::NoSpace: return "noSpace";
    case Reason::TooLarge: return "tooLarge";
    case Reason::NotRegularFile: return "notRegularFile";
    case Reason::NotUtf8Name: return "notUtf8Name";
    case Reason::TimedOut: return "timedOut";
    case Reason::ChangedOnDisk: return "changedOnDisk";
    case Reason::HistoryUnavailable: return "historyUnavailable";
    case Reason::ReadOnly: return "readOnly";
    case Reason::AlreadyExists: return "alreadyExists";
    case Reason::InvalidName: return "invalidName";
    case Reason::ClipboardUnavailable: return "clipboardUnavailable";
    case Reason::TrashUnavailable: return "trashUnavailable";
    case Reason::NotInRepository: return "notInRepository";
  }
  // The switch has no default, which lets a compiler warn about an enumerator without a name; this
  // line answers for a value outside the enum.
  return "other";
}

std::string_view kind_name(AppError::Kind kind) {
  switch (kind) {
    case AppError::Kind::InvalidRootPath: return "InvalidRootPath";
    case AppError::Kind::PathNotAllowed: return "PathNotAllowed";
    case AppError::Kind::ScanCanceled: return "ScanCanceled";
    case AppError::Kind::IoError: return "IoError";
    case AppError::Kind::FileChanged: return "FileChanged";
  }
  return "IoError";
}

}  // namespace tessary
