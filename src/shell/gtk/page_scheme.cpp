/*
 * Answers the web view's requests under the page's scheme from memory. The request's path goes to
 * serve_page_path(), and the status, headers and body that come back are wrapped in a WebKit
 * response. The body is handed over without a copy, so its lifetime follows the GBytes around it.
 */
#include "shell/gtk/page_scheme.h"

#include <string>

#include "shell/page_origin.h"
#include "shell/page_server.h"

namespace tessary::shell::gtk {
namespace {

void delete_body(gpointer body) { delete static_cast<std::string*>(body); }

void on_page_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Another host under the same scheme is another origin: nothing there.
  PageResponse page = serve_page_path(is_page_uri(uri) ? webkit_uri_scheme_request_get_path(request) : "");

  // The bytes point into this heap string, and the stream may be read after this function has
  // returned. delete_body therefore frees the string only when the last reference to the bytes
  // goes.
  auto* body = new std::string(std::move(page.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), delete_body, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(page.status), page.reason.c_str());
  webkit_uri_scheme_response_set_content_type(response, std::string(page.header("Content-Type")).c_str());
  // The header set replaces every header, so it carries the content type too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : page.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Drops only the references made here; the request holds its own until the response is read.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context) {
  // A string_view promises no terminating null, so the C calls get a copy.
  const std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_page_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tessary::shell::gtk
