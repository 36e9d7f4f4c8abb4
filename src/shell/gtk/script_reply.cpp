/*
 * Carries one answer from any thread back to the page's waiting call. reply_on_main() puts the
 * ScriptReply in a slot shared by all copies of the returned callable; the first answer takes it
 * out and sends it through run_on_main().
 */
#include "shell/gtk/script_reply.h"

#include <atomic>
#include <string>

#include "shell/gtk/main_thread.h"

namespace tessary::shell::gtk {

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

ScriptReply::~ScriptReply() {
  if (reply_ != nullptr) webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
}

void ScriptReply::send(bool ok, std::string_view json) {
  if (reply_ == nullptr) return;
  std::string text = ok ? R"({"ok":true,"value":)" : R"({"ok":false,"value":)";
  // Empty text would break the JSON, so send(true, "") yields {"ok":true,"value":null}.
  text += json.empty() ? "null" : json;
  text += '}';
  JSCValue* value = jsc_value_new_string(context_, text.c_str());
  webkit_script_message_reply_return_value(reply_, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(reply_);
  // Null marks the call as answered: later sends return early and the destructor does not unref
  // twice.
  reply_ = nullptr;
}

namespace {

// Shared by every copy of the dispatcher's reply; whoever takes the pending
// reply out first answers, everyone else finds it empty.
struct ReplySlot {
  std::atomic<ScriptReply*> pending;

  explicit ReplySlot(ScriptReply* reply) : pending(reply) {}
  ReplySlot(const ReplySlot&) = delete;
  ReplySlot& operator=(const ReplySlot&) = delete;
  // Runs when the last copy of the callable goes; after a real answer it finds null and does
  // nothing.
  ~ReplySlot() { answer(false, R"("the call ended without an answer")"); }

  void answer(bool ok, std::string json) {
    // The exchange is atomic, so of two threads answering at once only one gets the pointer.
    std::unique_ptr<ScriptReply> reply(pending.exchange(nullptr));
    if (!reply) return;
    run_on_main([reply = std::move(reply), ok, json = std::move(json)] { reply->send(ok, json); });
  }
};

}  // namespace

Reply reply_on_main(std::unique_ptr<ScriptReply> reply) {
  auto slot = std::make_shared<ReplySlot>(reply.release());
  return [slot](Answer answer) { slot->answer(answer.ok, std::move(answer.json)); };
}

}  // namespace tessary::shell::gtk
