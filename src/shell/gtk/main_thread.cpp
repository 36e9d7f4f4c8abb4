#include "shell/gtk/main_thread.h"

#include <glib.h>

namespace tessary::shell::gtk {
namespace {

gboolean run_task(gpointer data) {
  (*static_cast<MainTask*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<MainTask*>(data); }

}  // namespace

void run_on_main(MainTask task) {
  // Not g_main_context_invoke: when no thread owns the context (the loop has
  // stopped) it would run the task right here, on a worker thread.
  if (g_main_context_is_owner(g_main_context_default())) {
    task();
    return;
  }
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new MainTask(std::move(task)), delete_task);
}

}  // namespace tessary::shell::gtk
