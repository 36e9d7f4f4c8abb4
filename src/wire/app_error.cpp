#include "wire/app_error.h"

#include <cstring>

namespace tessary {

std::string os_error_text(int err) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* text = strerror_r(err, buf, sizeof buf);
  return std::string(text) + " (os error " + std::to_string(err) + ")";
}

AppError AppError::from_errno(int err, std::string path) {
  return {Kind::IoError, os_error_text(err), err, std::move(path)};
}

std::string_view kind_name(AppError::Kind kind) {
  switch (kind) {
    case AppError::Kind::InvalidRootPath: return "InvalidRootPath";
    case AppError::Kind::PathNotAllowed: return "PathNotAllowed";
    case AppError::Kind::ScanCanceled: return "ScanCanceled";
    case AppError::Kind::IoError: return "IoError";
    case AppError::Kind::RegexError: return "RegexError";
    case AppError::Kind::FileChanged: return "FileChanged";
  }
  return "IoError";
}

}  // namespace tessary
