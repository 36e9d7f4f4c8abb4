#pragma once
// The way back to the page for one bridge call.

#include <memory>
#include <string_view>

#include <webkit2/webkit2.h>

#include "commands/dispatcher.h"

namespace tessary::shell::gtk {

// Holds one call's native reply object. The page receives JSON text
// {"ok": bool, "value": <json>}: data, never code. Main thread only.
class ScriptReply {
 public:
  // `context` is the one the call's message value lives in; replies are
  // built there.
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~ScriptReply();
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;

  // Answers the call; later calls do nothing. `json` is one JSON value.
  void send(bool ok, std::string_view json);

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// A reply for the dispatcher: callable from any thread, it carries the answer
// to the main thread and answers the call there, once. A reply that is
// dropped unanswered answers the call with a failure, so the page never waits
// forever.
Reply reply_on_main(std::unique_ptr<ScriptReply> reply);

}  // namespace tessary::shell::gtk
