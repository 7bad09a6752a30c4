/*
 * Creates the WebKit contexts that pages run in and answers requests for the program's own URI
 * schemes. The constructor starts a sandbox probe on another thread, and `create`, which both
 * kinds of context go through, waits for its result. `set_up_pages` must come before the first
 * `for_pages`, which reads the storage path and gives WebKit pointers into `schemes_`. A request
 * then passes from `serve_request` to the scheme's `serve`, and its answer returns through a
 * posted `finish_request`.
 */
#include "host/gtk/web_contexts.h"

#include "base/text.h"
#include "os/process.h"

namespace velmor::gtk {
namespace {

/// WebKit aborts when its sandbox cannot start, as in a container or without user namespaces, so it is tried first.
bool probe_sandbox() {
  const os::Command probe{
      .program = "/usr/bin/bwrap",
      .arguments = {"--unshare-all", "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev", "true"},
  };
  const auto finished = os::run(probe, 10s);
  return finished && finished->exit_code == 0 && os::is_file("/usr/bin/xdg-dbus-proxy");
}

/// WebKit would make the language tag "C" of the C locale, and `Intl` throws at that.
void avoid_c_locale(WebKitWebContext* context) {
  // The first name is the most preferred one. "C.UTF-8" is caught by its "C." prefix, while
  // "de_DE" returns early and leaves the choice to WebKit.
  const std::string_view language = g_get_language_names()[0];
  if (language != "C" && language != "POSIX" && !language.starts_with("C.")) return;
  const char* const languages[] = {"en-US", nullptr};
  webkit_web_context_set_preferred_languages(context, languages);
}

GInputStream* stream_of(std::string bytes) {
  // The string moves to the heap so that its bytes stay in place without a copy. The stream holds
  // its own reference to the GBytes, and `release` deletes the string when the last reference
  // goes.
  auto* kept = new std::string(std::move(bytes));
  const auto release = [](void* kept) { delete static_cast<std::string*>(kept); };
  g_autoptr(GBytes) view = g_bytes_new_with_free_func(kept->data(), kept->size(), release, kept);
  return g_memory_input_stream_new_from_bytes(view);
}

void finish_request(WebKitURISchemeRequest* request, host::SchemeResponse answer) {
  // Read before the body is moved away on the next line.
  const auto size = static_cast<gint64>(answer.body.size());
  g_autoptr(GInputStream) body = stream_of(std::move(answer.body));
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(body, size);
  webkit_uri_scheme_response_set_status(response, answer.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());

  auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  // This call takes ownership of `headers`, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void serve_request(WebKitURISchemeRequest* request, void* scheme) {
  const auto address = split(webkit_uri_scheme_request_get_uri(request), '#').front();
  const auto query = address.contains('?') ? address.substr(address.find('?') + 1) : "";
  // The answer may come after this function has returned, so the closure holds a reference to the
  // request. It moves that reference on when called, and so can answer only once.
  auto respond = [request = retain(request)](host::SchemeResponse response) mutable {
    post([request = std::move(request), response = std::move(response)]() mutable {
      finish_request(request.get(), std::move(response));
    });
  };
  static_cast<host::Scheme*>(scheme)->serve({webkit_uri_scheme_request_get_path(request), std::string(query)},
                                            std::move(respond));
}

}  // namespace

WebContexts::WebContexts() : sandbox_works_(std::async(std::launch::async, probe_sandbox)) {}

void WebContexts::set_up_pages(Path storage, std::vector<host::Scheme> schemes) {
  storage_ = std::move(storage);
  schemes_ = std::move(schemes);
}

Ref<WebKitWebContext> WebContexts::for_pages() {
  // `g_weak_ref_get` returns a strong reference or null, and the Ref takes that reference over.
  if (auto* living = g_weak_ref_get(&pages_)) return Ref<WebKitWebContext>(WEBKIT_WEB_CONTEXT(living));

  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(  //
      "base-data-directory",
      (storage_ / "data").c_str(),  //
      "base-cache-directory",
      (storage_ / "cache").c_str(),  //
      nullptr);
  auto context = create(data);
  // The browser model would keep spare web processes around.
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  auto* security = webkit_web_context_get_security_manager(context.get());
  for (auto& scheme : schemes_) {
    // WebKit keeps `&scheme` as the handler's data, so `schemes_` must neither change nor go away
    // while this context lives.
    webkit_web_context_register_uri_scheme(context.get(), scheme.name.c_str(), serve_request, &scheme, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.name.c_str());
  }
  // Only a weak reference stays here, so the context ends with its last user. The next call then
  // builds a new one over the same folders.
  g_weak_ref_set(&pages_, context.get());
  return context;
}

Ref<WebKitWebContext> WebContexts::for_foreign_page() const {
  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new_ephemeral();
  return create(data);
}

Ref<WebKitWebContext> WebContexts::create(WebKitWebsiteDataManager* data) const {
  Ref<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data));
  // Waits here if the probe is still running; the shared future can be read again for each later
  // context. WebKit accepts this setting only before the context has started a web process.
  webkit_web_context_set_sandbox_enabled(context.get(), sandbox_works_.get());
  avoid_c_locale(context.get());
  connect(context.get(), "download-started", [](WebKitDownload* download) { webkit_download_cancel(download); });
  return context;
}

}  // namespace velmor::gtk
