/*
 * Resolves the path through the guard, asks GIO to trash the file, and then either turns GIO's
 * error into an AppError or withdraws the file's admission.
 */
#include "desktop/trash.h"

#include <gio/gio.h>

#include <mutex>
#include <string>

#include "guard/path_guard.h"

namespace tessary {

std::expected<void, AppError> trash_env_file(AppState& state, std::string_view path) {
  auto canonical = ensure_allowed_path(state, path);
  if (!canonical) return std::unexpected(concerning(canonical.error(), path));
  GFile* file = g_file_new_for_path(canonical->c_str());
  GError* error = nullptr;
  const gboolean trashed = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (!trashed) {
    AppError failure = AppError::io(error != nullptr ? error->message : "the file could not be moved to the trash");
    // GLib error codes have meaning only within their domain, so the domain is checked before the
    // code is compared.
    if (error != nullptr && error->domain == G_IO_ERROR) {
      if (error->code == G_IO_ERROR_NOT_SUPPORTED) failure.reason = AppError::Reason::TrashUnavailable;
      if (error->code == G_IO_ERROR_PERMISSION_DENIED) failure.reason = AppError::Reason::PermissionDenied;
      if (error->code == G_IO_ERROR_NOT_FOUND) failure.reason = AppError::Reason::NotFound;
    }
    if (error != nullptr) g_error_free(error);
    return std::unexpected(concerning(failure, path));
  }
  // Reached only on success, so a file that could not be trashed stays admitted. Code that holds
  // both locks must take them in this order, or two threads could deadlock.
  std::scoped_lock root_lock(state.scan_root.mutex);
  std::scoped_lock files_lock(state.allowed_files.mutex);
  state.allowed_files.value.erase(*canonical);
  return {};
}

}  // namespace tessary
