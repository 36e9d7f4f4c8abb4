// The window's clipboard under a virtual display: a copied value is there
// for other programs, and the clearing after its delay takes only ours.

#include "shell/gtk/clipboard_port.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

namespace tessary::shell::gtk {
namespace {

std::string clipboard_text() {
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  std::string out = text == nullptr ? "(empty)" : text;
  g_free(text);
  return out;
}

void run_loop_for(int ms) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(static_cast<guint>(ms), [](gpointer l) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(l));
    return G_SOURCE_REMOVE;
  }, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
}

TEST(GtkClipboardPort, CopiesAndClearsOnlyItsOwnValue) {
  GtkClipboardPort port;
  ValueClipboard values;
  values.attach(&port);

  ASSERT_TRUE(values.copy("s3cret", std::chrono::milliseconds(200)));
  EXPECT_EQ(clipboard_text(), "s3cret");
  run_loop_for(500);
  EXPECT_EQ(clipboard_text(), "(empty)");

  // Another program's copy (here, GTK's own owner) is left alone.
  ASSERT_TRUE(values.copy("s3cret", std::chrono::milliseconds(200)));
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "a link", -1);
  run_loop_for(500);
  EXPECT_EQ(clipboard_text(), "a link");

  // A second value of ours outlives the first one's timer.
  ASSERT_TRUE(values.copy("first", std::chrono::milliseconds(100)));
  ASSERT_TRUE(values.copy("second", std::chrono::milliseconds(600)));
  run_loop_for(300);
  EXPECT_EQ(clipboard_text(), "second");
  run_loop_for(600);
  EXPECT_EQ(clipboard_text(), "(empty)");
  values.attach(nullptr);
}

}  // namespace
}  // namespace tessary::shell::gtk

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
