/*
 * Carries text between one window's page and the program. The page's post function dispatches a
 * DOM event, a relay in the private world passes its text to the message handler, and receive
 * hands that to the program with a reply function. Answers and events return through deliver,
 * which calls the page's onmessage. Each committed load starts a new Document, which ends the old
 * page's listeners and pending replies.
 */
#include "host/gtk/bridge.h"

#include "base/text.h"
#include "json/json.h"

namespace velmor::gtk {
namespace {

constexpr auto private_world = "velmor";
// WebKit takes a null name as the page's own world.
constexpr const char* page_world = nullptr;

// Script worlds share the DOM but not their JavaScript objects, so the relay hears the page's
// event while the handler stays out of the page's reach.
constexpr auto relay_script = R"js(
  document.addEventListener("velmor-call", (event) => webkit.messageHandlers.program.postMessage(event.detail));
)js";

constexpr auto shell_script = R"js(
  window.__VELMOR_SHELL__ = {
    platform: "linux",
    label: LABEL,
    post: (text) => void document.dispatchEvent(new CustomEvent("velmor-call", { detail: text })),
    onmessage: null,
  };
)js";

constexpr auto delivery_script = "window.__VELMOR_SHELL__?.onmessage?.(text)";

void add_script(WebKitUserContentManager* content, const std::string& source, const char* world,
                std::string_view origin) {
  const auto pattern = fmt::format("{}*", origin);
  const char* const allowed[] = {pattern.c_str(), nullptr};
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  g_autoptr(WebKitUserScript) script =
      world ? webkit_user_script_new_for_world(source.c_str(), frames, time, world, allowed, nullptr)
            : webkit_user_script_new(source.c_str(), frames, time, allowed, nullptr);
  webkit_user_content_manager_add_script(content, script);
}

/// The text travels as an argument: spliced into a script, it would be code. The call does not consume the floating
/// reference of its arguments, so they are sunk here and released on return: left floating, every answer and event
/// delivered stayed in the launcher's memory.
void deliver(WebKitWebView* view, const std::string& text) {
  g_auto(GVariantDict) dict = G_VARIANT_DICT_INIT(nullptr);
  g_variant_dict_insert(&dict, "text", "s", text.c_str());
  g_autoptr(GVariant) arguments = g_variant_ref_sink(g_variant_dict_end(&dict));
  webkit_web_view_call_async_javascript_function(
      view, delivery_script, -1, arguments, page_world, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

Bridge::Bridge(WebKitWebView* view, std::string label, std::string_view origin,
               std::function<void(host::Message)> on_message)
    : label_(std::move(label)), on_message_(std::move(on_message)) {
  auto* content = webkit_web_view_get_user_content_manager(view);
  // Connected before the handler is registered, so that no message can arrive unheard.
  connect(content, "script-message-received::program", [this](WebKitJavascriptResult* result) { receive(result); });
  webkit_user_content_manager_register_script_message_handler_in_world(content, "program", private_world);
  add_script(content, relay_script, private_world, origin);
  // Written as JSON, the label becomes a quoted string literal, so a quote inside it cannot break
  // the script.
  add_script(content, replace_all(shell_script, "LABEL", json::write(label_).value()), page_world, origin);

  connect(view, "load-changed", [this, view](WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_COMMITTED) document_ = std::make_shared<Document>(view);
  });
}

void Bridge::receive(WebKitJavascriptResult* result) const {
  g_autofree char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  if (!document_ || !text) return;
  // May be called late. The weak pointer is locked only on the main thread, where document_ is
  // also replaced, so an answer to a reloaded page is dropped.
  const auto reply = [caller = std::weak_ptr(document_)](std::string answer) {
    post([caller, answer = std::move(answer)] {
      if (const auto document = caller.lock()) deliver(document->view, answer);
    });
  };
  on_message_({label_, text, reply});
}

void Bridge::listen(std::string_view event, bool listening) {
  if (!document_) return;
  auto& listeners = document_->listeners;
  if (listening) {
    // Listeners are counted: after two calls to listen, one removal leaves the event still
    // delivered.
    ++listeners[std::string(event)];
  } else if (const auto count = listeners.find(event); count != listeners.end() && --count->second == 0) {
    // Reached only when the count falls to zero, since emit tests for the key alone. Removing an
    // event nobody listens to does nothing.
    listeners.erase(count);
  }
}

void Bridge::emit(const std::string& event, const std::string& message) const {
  if (document_ && document_->listeners.contains(event)) deliver(document_->view, message);
}

}  // namespace velmor::gtk
