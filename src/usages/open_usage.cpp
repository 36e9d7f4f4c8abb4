/*
 * Opens a file from the last usage answer by resolving the requested path, checking it against the
 * shared set, and handing its URI to a replaceable launcher.
 */
#include "usages/open_usage.h"

#include <gio/gio.h>

#include <mutex>
#include <utility>

#include "posix/real_path.h"
#include "wire/path_text.h"

namespace tessary {

std::expected<void, std::string> launch_default_app(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  // The message belongs to the error, so it is copied before the error is freed.
  std::string text = error != nullptr ? error->message : "no application opens this file";
  g_clear_error(&error);
  return std::unexpected(std::move(text));
}

std::expected<void, AppError> open_usage_file(AppState& state, std::string_view path, LaunchUri launch) {
  auto canonical = real_path(path);
  if (!canonical) return std::unexpected(concerning(std::move(canonical.error()), path));
  {
    // The lock covers just the lookup and is released before the launch.
    std::scoped_lock files_lock(state.usage_files.mutex);
    if (!state.usage_files.value.contains(*canonical)) return std::unexpected(AppError::path_not_allowed());
  }
  gchar* uri = g_filename_to_uri(canonical->c_str(), nullptr, nullptr);
  if (uri == nullptr) return std::unexpected(concerning(AppError::io("the path cannot be written as a URI"), path));
  // Copied so that GLib's buffer can be freed before launching, whichever way that ends.
  const std::string text(uri);
  g_free(uri);
  if (auto launched = launch(text); !launched) {
    return std::unexpected(concerning(AppError::io(std::move(launched.error())), path));
  }
  return {};
}

}  // namespace tessary
