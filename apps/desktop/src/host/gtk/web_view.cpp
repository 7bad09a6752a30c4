#include "host/gtk/web_view.h"

namespace velmor::gtk {
namespace {

/// The page's own, so that no white shows before its first frame or at the edge of a growing window.
constexpr GdkRGBA page_background{0.035, 0.035, 0.035, 1};

struct NavigationPolicy {
  std::function<bool(std::string_view)> allow_navigation;
  /// How the address of the top frame must begin.
  std::string top_origin;

  bool allows(WebKitNavigationPolicyDecision* decision) const {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    return allow_navigation &&
           allow_navigation(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  }

  /// Only a response tells which frame it is for.
  bool allows(WebKitResponsePolicyDecision* decision) const {
    const std::string_view address =
        webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(decision));
    if (!webkit_response_policy_decision_is_mime_type_supported(decision)) return false;
    return !webkit_response_policy_decision_is_main_frame_main_resource(decision) || address.starts_with(top_origin);
  }

  gboolean operator()(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) const {
    const bool allowed =
        (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
         allows(WEBKIT_NAVIGATION_POLICY_DECISION(decision))) ||
        (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE && allows(WEBKIT_RESPONSE_POLICY_DECISION(decision)));
    allowed ? webkit_policy_decision_use(decision) : webkit_policy_decision_ignore(decision);
    return true;
  }
};

/// A frameless window whose page has died has no controls left. A page that never finished loading is left alone, or
/// it would be restarted for ever.
void reload_after_crashes(WebKitWebView* view) {
  const auto has_loaded = std::make_shared<bool>(false);
  connect(view, "load-changed", [has_loaded](WebKitLoadEvent event) { *has_loaded |= event == WEBKIT_LOAD_FINISHED; });
  connect(view, "web-process-terminated", [has_loaded, view](WebKitWebProcessTerminationReason reason) {
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API && std::exchange(*has_loaded, false))
      webkit_web_view_reload(view);
  });
}

}  // namespace

std::string origin_of(std::string_view address) {
  return std::string(address.substr(0, address.find('/', address.find("//") + 2) + 1));
}

WebKitWebView* create_web_view(WebKitWebContext* context, const host::WindowOptions& options) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(  //
      WEBKIT_TYPE_WEB_VIEW,
      "web-context",
      context,  //
      "is-controlled-by-automation",
      webkit_web_context_is_automation_allowed(context),  //
      nullptr));

  const bool is_page = options.content == host::WindowContent::page;
  connect(view, "decide-policy", NavigationPolicy{options.allow_navigation, is_page ? origin_of(options.address) : ""});
  if (is_page) {
    webkit_web_view_set_background_color(view, &page_background);
    webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(view), false);
    reload_after_crashes(view);
  }
  return view;
}

}  // namespace velmor::gtk
