/*
 * Places text on the desktop clipboard and tells whether a given placement is still the current
 * one. Each put creates an owner object that carries the text and a pointer back to the port. GTK
 * calls `serve` when a program asks for the text and `owner_lost` when the ownership ends, which
 * drops the owner and with it wipes the text.
 */
#include "shell/gtk/clipboard_port.h"

#include <gtk/gtk.h>

#include <cstring>

namespace tessary::shell::gtk {
namespace {

constexpr char kText[] = "tessary-text";
constexpr char kPort[] = "tessary-port";

// The value is wiped before its memory goes back.
void wipe_text(gpointer text) {
  auto* chars = static_cast<char*>(text);
  // Unlike a plain memset before a free, explicit_bzero is not optimised away.
  explicit_bzero(chars, std::strlen(chars));
  g_free(chars);
}

void serve(GtkClipboard* /*clipboard*/, GtkSelectionData* data, guint /*info*/, gpointer owner) {
  const auto* text = static_cast<const char*>(g_object_get_data(G_OBJECT(owner), kText));
  if (text != nullptr) gtk_selection_data_set_text(data, text, -1);
}

void owner_lost(GtkClipboard* /*clipboard*/, gpointer owner) {
  auto* port = static_cast<GtkClipboardPort*>(g_object_get_data(G_OBJECT(owner), kPort));
  if (port != nullptr) port->lost(G_OBJECT(owner));
  g_object_unref(owner);  // the reference the clipboard held since put
}

GtkClipboard* clipboard() {
  GdkDisplay* display = gdk_display_get_default();
  return display == nullptr ? nullptr : gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
}

gboolean run_task(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
  delete task;
  return G_SOURCE_REMOVE;
}

}  // namespace

GtkClipboardPort::~GtkClipboardPort() {
  // The clipboard may keep the owner longer than the port lives; with the pointer cleared,
  // `owner_lost` skips the port and just releases the owner.
  if (owner_ != nullptr) g_object_set_data(owner_, kPort, nullptr);
}

std::expected<std::uint64_t, AppError> GtkClipboardPort::put(const std::string& text) {
  GtkClipboard* board = clipboard();
  if (board == nullptr) {
    return std::unexpected(AppError::io("no display to hold the clipboard", AppError::Reason::ClipboardUnavailable));
  }
  GObject* owner = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  g_object_set_data_full(owner, kText, g_strndup(text.data(), text.size()), wipe_text);
  g_object_set_data(owner, kPort, this);

  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  int count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  const gboolean owned = gtk_clipboard_set_with_owner(board, targets, static_cast<guint>(count), serve, owner_lost, owner);
  gtk_target_table_free(targets, count);
  gtk_target_list_unref(list);
  if (!owned) {
    // This drops the only reference, which also wipes the copied text.
    g_object_unref(owner);
    return std::unexpected(AppError::io("the clipboard could not be taken", AppError::Reason::ClipboardUnavailable));
  }
  // Setting a new owner ended the last one's (owner_lost ran, clearing owner_).
  owner_ = owner;
  // Numbers start at 1, so 0 never names a placement.
  return ++placement_;
}

bool GtkClipboardPort::still_holds(std::uint64_t placement) {
  GtkClipboard* board = clipboard();
  // After two puts the port still owns the clipboard, but placement 1 no longer equals 2, so only
  // the later copy counts as held.
  return board != nullptr && placement == placement_ && owner_ != nullptr && gtk_clipboard_get_owner(board) == owner_;
}

void GtkClipboardPort::clear() {
  if (GtkClipboard* board = clipboard()) gtk_clipboard_clear(board);
}

void GtkClipboardPort::after(std::chrono::milliseconds delay, std::function<void()> task) {
  g_timeout_add(static_cast<guint>(delay.count()), run_task, new std::function<void()>(std::move(task)));
}

void GtkClipboardPort::lost(GObject* owner) {
  // A notice about an earlier owner must not erase the record of the current one.
  if (owner == owner_) owner_ = nullptr;
}

}  // namespace tessary::shell::gtk
