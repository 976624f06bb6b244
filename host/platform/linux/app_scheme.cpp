/*
 * Answers WebKit's requests for the application scheme from the bundle in memory.
 * register_app_scheme sets up the scheme on a web context and hands over the bundle's address;
 * WebKit then calls answer_request for each load, which gets the answer from serve_request and
 * wraps it in a response.
 */
#include "platform/linux/app_scheme.h"

#include "context/app_config.h"
#include "context/asset_server.h"

#include <string>
#include <webkit2/webkit2.h>

namespace pirm {
namespace {

void answer_request(WebKitURISchemeRequest* request, gpointer data)
{
    const auto* bundle = static_cast<const Bundle*>(data);
    HttpResponse answer = serve_request(*bundle, webkit_uri_scheme_request_get_uri(request));

    // The body moves to the heap because WebKit may read the stream after this function returns.
    // GBytes uses the string's memory without a copy and deletes the string when its last
    // reference goes.
    auto* body = new std::string(std::move(answer.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response
        = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, answer.status, nullptr);

    // fetch() sees only the HTTP headers, so the type goes there as well as to WebKit.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        if (name == "Content-Type")
            webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
    // The response takes over the headers, which is why they are not released below.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);

    // These drop only the local references; WebKit and the stream keep what they still need.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

} // namespace

void register_app_scheme(WebKitWebContext* context, const Bundle& bundle)
{
    const std::string scheme(kAppScheme);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // Only the bundle's address is stored and no destroy function is given, so the bundle must
    // outlive the context's use of the scheme.
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), &answer_request, const_cast<Bundle*>(&bundle), nullptr);
}

} // namespace pirm
