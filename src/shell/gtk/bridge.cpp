/*
 * Carries messages from the page to native code and sends the answers back. Installation connects
 * the signals, registers the handlers in the isolated world and then adds the two scripts. A
 * message enters through a static callback, passes the origin check in `serve`, and reaches one of
 * three member handlers. The reply object moves along with it, so a command or a folder choice can
 * be answered after the callback has returned, while close question texts are checked, stored and
 * answered at once.
 */
#include "shell/gtk/bridge.h"

#include <nlohmann/json.hpp>

#include "assets/embedded_assets.h"
#include "shell/gtk/script_reply.h"
#include "shell/page_origin.h"

namespace tessary::shell::gtk {
namespace {

// The isolated world that holds the relay and the native handlers. Page
// scripts run in the default world and cannot see them.
constexpr const char* kBridgeWorld = "tessary-bridge";
// WebKit reads this list up to the null entry; the scripts are injected only into pages whose
// address matches the pattern.
constexpr const char* kPageOnly[] = {"tessary://localhost/*", nullptr};

// These are complete JSON strings, quotes included, in the same form as the values that successful
// answers send.
constexpr std::string_view kRefused = R"("bridge refused: the window does not show the app's page")";
constexpr std::string_view kNotText = R"("bridge message must be JSON text")";
constexpr std::string_view kInternal = R"("bridge failure in the app")";

// A null `world` means the page's own world. The copy gives WebKit the null-terminated text that a
// string_view does not promise.
void add_script(WebKitUserContentManager* manager, std::string_view source, const char* world) {
  const std::string text(source);
  WebKitUserScript* script =
      world == nullptr
          ? webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kPageOnly, nullptr)
          : webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, kPageOnly, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

std::expected<std::unique_ptr<Bridge>, std::string> Bridge::install(WebKitWebView* view, Dispatcher& dispatcher,
                                                                     FolderPicker& picker, CloseQuestion& question) {
  // Looked up before anything is connected, so a build without the scripts leaves the view's
  // content manager untouched.
  const std::string_view page_script = assets::host_script("shell-page-world.js");
  const std::string_view relay_script = assets::host_script("shell-bridge-world.js");
  if (page_script.empty() || relay_script.empty()) {
    return std::unexpected("the bridge scripts are missing from the build (the page build's host/ folder)");
  }
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<Bridge> bridge(new Bridge(view, dispatcher, picker, question));
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  // The bridge's own reference keeps the manager alive until the destructor has disconnected from
  // it.
  bridge->manager_ = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager));
  // Connect before registering, so no message can arrive unheard.
  g_signal_connect(manager, "script-message-with-reply-received::invoke", G_CALLBACK(on_invoke), bridge.get());
  g_signal_connect(manager, "script-message-with-reply-received::pickFolder", G_CALLBACK(on_pick_folder),
                   bridge.get());
  g_signal_connect(manager, "script-message-with-reply-received::closeQuestion", G_CALLBACK(on_close_question),
                   bridge.get());
  // The names must match the signal details connected above. On failure `bridge` is destroyed on
  // return, and its destructor disconnects those signals.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, "invoke", kBridgeWorld) ||
      !webkit_user_content_manager_register_script_message_handler_with_reply(manager, "pickFolder",
                                                                              kBridgeWorld) ||
      !webkit_user_content_manager_register_script_message_handler_with_reply(manager, "closeQuestion",
                                                                              kBridgeWorld)) {
    return std::unexpected("cannot register the bridge's message handlers");
  }
  add_script(manager, page_script, nullptr);
  add_script(manager, relay_script, kBridgeWorld);
  return bridge;
}

Bridge::~Bridge() {
  if (manager_ == nullptr) return;
  // The signals carry `this` as their data, so they must be disconnected before the object goes; a
  // later message would otherwise call into freed memory. The manager is released only afterwards.
  g_signal_handlers_disconnect_by_data(manager_, this);
  g_object_unref(manager_);
}

// Reads the address afresh for each message, since the view may have moved on since install. A
// view with no address yet counts as not showing the page.
bool Bridge::shows_app_page() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr && is_page_uri(uri);
}

gboolean Bridge::on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer self) noexcept {
  return static_cast<Bridge*>(self)->serve(message, reply, &Bridge::invoke);
}

gboolean Bridge::on_pick_folder(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                gpointer self) noexcept {
  return static_cast<Bridge*>(self)->serve(message, reply, &Bridge::pick_folder);
}

gboolean Bridge::on_close_question(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer self) noexcept {
  return static_cast<Bridge*>(self)->serve(message, reply, &Bridge::set_close_question);
}

// The member pointer selects the action, so the origin check and the catch stand in one place for
// all three handlers. Exceptions must stop here because the caller is C code.
gboolean Bridge::serve(JSCValue* message, WebKitScriptMessageReply* reply, Handler handle) noexcept {
  try {
    auto answer = std::make_unique<ScriptReply>(reply, jsc_value_get_context(message));
    if (shows_app_page()) {
      (this->*handle)(message, std::move(answer));
    } else {
      answer->send(false, kRefused);
    }
  } catch (...) {
    ScriptReply(reply, jsc_value_get_context(message)).send(false, kInternal);
  }
  // TRUE tells WebKit that the message was taken, even when its reply is sent later.
  return TRUE;
}

void Bridge::invoke(JSCValue* message, std::unique_ptr<ScriptReply> answer) {
  if (!jsc_value_is_string(message)) {
    answer->send(false, kNotText);
    return;
  }
  gchar* text = jsc_value_to_string(message);
  const std::string json(text);
  g_free(text);
  // The reply object moves into the callback, so the page's call stays pending until the
  // dispatcher delivers a result.
  dispatcher_.dispatch(json, reply_on_main(std::move(answer)));
}

void Bridge::pick_folder(JSCValue* message, std::unique_ptr<ScriptReply> answer) {
  // The page names where the picker opens; anything but text means nowhere.
  std::string start;
  if (jsc_value_is_string(message)) {
    gchar* text = jsc_value_to_string(message);
    start = text;
    g_free(text);
  }
  // The callback owns the reply until the picker reports back. An empty optional is still a
  // successful answer, sent as null.
  picker_.pick(start, [answer = std::move(answer)](std::optional<std::string> folder) {
    answer->send(true, folder ? nlohmann::json(*folder).dump() : "null");
  });
}

void Bridge::set_close_question(JSCValue* message, std::unique_ptr<ScriptReply> answer) {
  constexpr std::string_view kBadTexts = R"("close question must be four short texts")";
  constexpr std::size_t kMaxText = 1000;
  if (!jsc_value_is_string(message)) {
    answer->send(false, kNotText);
    return;
  }
  gchar* text = jsc_value_to_string(message);
  // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
  // fails the first check in the loop.
  const nlohmann::json texts = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  g_free(text);
  CloseQuestion question;
  // `fields` and `names` are parallel arrays: the same index must mean the same text in both.
  std::string* fields[] = {&question.title, &question.detail, &question.discard, &question.cancel};
  const char* names[] = {"title", "detail", "discard", "cancel"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const auto it = texts.is_object() ? texts.find(names[i]) : texts.end();
    // The order matters: the iterator is tested before it is followed, and the type before
    // get_ref, which throws on a non-string. The size is in bytes, so 500 two-byte characters just
    // pass and 501 are refused.
    if (it == texts.end() || !it->is_string() || it->get_ref<const std::string&>().empty() ||
        it->get_ref<const std::string&>().size() > kMaxText) {
      answer->send(false, kBadTexts);
      return;
    }
    *fields[i] = it->get<std::string>();
  }
  // Assigned only after all four texts have passed, so a refused message leaves the former
  // question whole.
  question_ = std::move(question);
  answer->send(true, "null");
}

}  // namespace tessary::shell::gtk
