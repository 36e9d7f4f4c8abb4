// The window's close path on a real web view under a virtual display: a page
// that holds a leave-page handler gets the native question, in the texts the
// page handed over, and the answer decides; a page without one closes at
// once.

#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "shell/gtk/close_guard.h"

namespace tessary::shell::gtk {
namespace {

// One window with a web view showing `html`, guarded as the app's window is.
class GuardedWindow {
 public:
  GuardedWindow(const char* html, CloseQuestion question = {}) : question_(std::move(question)) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                       static_cast<GuardedWindow*>(self)->closed_ = true;
                     }),
                     this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_FINISHED) static_cast<GuardedWindow*>(self)->loaded_ = true;
                     }),
                     this);
    guard_window_close(GTK_WINDOW(window_), view_, &question_);
    webkit_web_view_load_html(view_, html, "http://localhost/");
    gtk_widget_show_all(window_);
    EXPECT_TRUE(spin_until([this] { return loaded_; }));
  }
  ~GuardedWindow() { gtk_widget_destroy(window_); }

  // A key typed into the page's field (whose input event retitles the page):
  // the engine asks before leaving only a page the user has used.
  void type_key() {
    // Through the X server's test extension (xdotool), as real input: the
    // engine does not count synthesized events as the user's. A click puts
    // the field in focus first; on a loaded machine the page may not take
    // input yet, so the gesture is tried again until the field reacts.
    const unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(window_));
    const std::string command = "xdotool windowfocus --sync " + std::to_string(xid) + " mousemove --window " +
                                std::to_string(xid) + " 30 18 click 1 key a";
    const auto typed = [this] {
      const char* title = webkit_web_view_get_title(view_);
      return title != nullptr && std::string(title) == "typed";
    };
    for (int attempt = 0; attempt < 20 && !typed(); ++attempt) {
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      spin_until(typed, 100);
    }
    EXPECT_TRUE(typed());
  }

  // What a window manager's close button does.
  void request_close() { gtk_window_close(GTK_WINDOW(window_)); }
  bool closed() const { return closed_; }

  // Once a question has been answered: runs the main loop until the page has
  // answered a script sent now. The page takes the view's messages in the
  // order they were sent, so by then it has finished the close request that
  // the answer let go on, and a close it decided on has reached the view.
  bool round_trip() {
    auto answered = std::make_shared<bool>(false);
    webkit_web_view_evaluate_javascript(
        view_, "0", -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer flag) {
          const std::unique_ptr<std::shared_ptr<bool>> done(static_cast<std::shared_ptr<bool>*>(flag));
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
            g_object_unref(value);
          }
          **done = true;
        },
        new std::shared_ptr<bool>(answered));
    return spin_until([&] { return *answered; });
  }

  // Runs the main loop until `done` or about `rounds` hundredths of a second
  // have passed.
  template <class Done>
  static bool spin_until(Done done, int rounds = 1000) {
    for (int i = 0; i < rounds && !done(); ++i) {
      while (gtk_events_pending()) gtk_main_iteration();
      g_usleep(10'000);
    }
    return done();
  }

 private:
  CloseQuestion question_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool closed_ = false;
  bool loaded_ = false;
};

// Answers the native question titled `title`, once it shows, by clicking the
// button labelled `label`; counts the questions answered. Runs inside the
// question's own modal loop.
struct Answerer {
  std::string title;
  std::string label;
  int answered = 0;

  static void click_in(GtkWidget* widget, gpointer self) {
    auto& answerer = *static_cast<Answerer*>(self);
    if (GTK_IS_BUTTON(widget) && std::string(gtk_button_get_label(GTK_BUTTON(widget))) == answerer.label) {
      gtk_button_clicked(GTK_BUTTON(widget));
      ++answerer.answered;
    } else if (GTK_IS_CONTAINER(widget)) {
      gtk_container_forall(GTK_CONTAINER(widget), &click_in, self);
    }
  }
  static gboolean look(gpointer self) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* it = windows; it != nullptr; it = it->next) {
      GtkWindow* window = GTK_WINDOW(it->data);
      const char* title = gtk_window_get_title(window);
      auto& answerer = *static_cast<Answerer*>(self);
      if (title != nullptr && title == answerer.title && gtk_widget_get_visible(GTK_WIDGET(window))) {
        click_in(GTK_WIDGET(window), self);
      }
    }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
  }
};

constexpr const char* kField = "<input autofocus oninput=\"document.title='typed'\">";
constexpr const char* kHoldingPage =
    "<input autofocus oninput=\"document.title='typed'\">"
    "<script>addEventListener('beforeunload', (e) => { e.preventDefault(); e.returnValue = 'x'; });</script>";

TEST(CloseGuard, UnsavedPageAsksInItsOwnWordsAndTheAnswerDecides) {
  const CloseQuestion japanese{"未保存の変更を破棄しますか?", "変更は保存されていません。", "破棄", "キャンセル"};
  GuardedWindow window(kHoldingPage, japanese);
  window.type_key();
  Answerer cancel{japanese.title, "_キャンセル"};
  guint source = g_timeout_add(50, &Answerer::look, &cancel);
  window.request_close();
  EXPECT_TRUE(GuardedWindow::spin_until([&] { return cancel.answered == 1; }));
  EXPECT_TRUE(window.round_trip());  // a wrong close would have come by now
  EXPECT_FALSE(window.closed());
  g_source_remove(source);

  Answerer discard{japanese.title, "_破棄"};
  source = g_timeout_add(50, &Answerer::look, &discard);
  window.request_close();
  EXPECT_TRUE(GuardedWindow::spin_until([&] { return window.closed(); }));
  EXPECT_EQ(discard.answered, 1);
  g_source_remove(source);
}

TEST(CloseGuard, PageWithoutEditsClosesWithoutAQuestion) {
  GuardedWindow window(kField);
  window.type_key();
  Answerer any{CloseQuestion{}.title, "_Discard"};
  const guint source = g_timeout_add(50, &Answerer::look, &any);
  window.request_close();
  EXPECT_TRUE(GuardedWindow::spin_until([&] { return window.closed(); }));
  EXPECT_EQ(any.answered, 0);
  g_source_remove(source);
}

}  // namespace
}  // namespace tessary::shell::gtk

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "close_guard_test: no display (run it under xvfb-run)\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
