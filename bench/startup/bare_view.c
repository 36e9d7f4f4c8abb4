/* The peer of the start-up benchmark: a bare WebKitGTK view in a window,
 * default settings, showing about:blank. Prints "loaded" once the page has
 * finished loading, then runs until killed. With BARE_VIEW_SANDBOX set, its
 * web process is confined (bubblewrap) as the app's is. */
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event == WEBKIT_LOAD_FINISHED) {
    printf("loaded\n");
    fflush(stdout);
  }
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  if (getenv("BARE_VIEW_SANDBOX") != NULL) {
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  }
  GtkWidget *view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
