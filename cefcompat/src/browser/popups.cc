// WebKit asks for a new window in two steps (decide-policy, then create);
// OnBeforePopup is asked once, at the first of them, and its choice of
// client is kept on the opener until the popup is made.

#include "src/browser/popups.h"

#include <string>

#include "src/browser/browser_impl.h"

namespace cefcompat {

namespace {

// The same for every browser; set by ConnectPopupSignals. UI thread.
PopupFactory g_make_popup = nullptr;

int g_next_popup_id = 1;

// Chromium's dispositions for a navigation that opens a new window.
cef_window_open_disposition_t DispositionFor(WebKitNavigationAction* action) {
  guint modifiers = webkit_navigation_action_get_modifiers(action);
  guint button = webkit_navigation_action_get_mouse_button(action);
  if (modifiers & GDK_SHIFT_MASK) {
    return CEF_WOD_NEW_WINDOW;
  }
  if (button == 2 || (modifiers & GDK_CONTROL_MASK)) {
    return CEF_WOD_NEW_BACKGROUND_TAB;
  }
  return CEF_WOD_NEW_FOREGROUND_TAB;
}

// Offers a popup to the life-span handler; true means it is cancelled.
bool AskBeforePopup(BrowserImpl* b,
                    WebKitNavigationAction* action,
                    const std::string& frame_name) {
  CefRefPtr<CefClient> client = b->client();
  CefRefPtr<CefLifeSpanHandler> handler =
      client ? client->GetLifeSpanHandler() : nullptr;
  b->popup_state().client = client;
  if (!handler) {
    return false;
  }
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : "";
  CefPopupFeatures features;
  CefWindowInfo window_info;
  CefBrowserSettings settings;
  CefRefPtr<CefDictionaryValue> extra_info;
  bool no_javascript_access = false;
  bool cancel = handler->OnBeforePopup(
      b, b->main_frame(), g_next_popup_id++, std::string(uri ? uri : ""),
      frame_name, DispositionFor(action),
      webkit_navigation_action_is_user_gesture(action), features, window_info,
      client, settings, extra_info, &no_javascript_access);
  b->popup_state().client = client;
  return cancel;
}

WebKitNavigationAction* ActionOf(WebKitPolicyDecision* decision) {
  return webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
}

gboolean OnDecidePolicy(WebKitWebView* view,
                        WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type,
                        BrowserImpl* b) {
  CefRefPtr<BrowserImpl> keep(b);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = ActionOf(decision);
    b->navigation().user_gesture =
        webkit_navigation_action_is_user_gesture(action);
    // A middle, ctrl or shift click on a link opens a new tab or window
    // in Chromium, whatever the link's target: a popup, not a navigation.
    if (webkit_navigation_action_get_navigation_type(action) ==
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
        DispositionFor(action) != CEF_WOD_NEW_FOREGROUND_TAB) {
      webkit_policy_decision_ignore(decision);
      if (!AskBeforePopup(b, action, "")) {
        WebKitURIRequest* request =
            webkit_navigation_action_get_request(action);
        g_make_popup(b, nullptr, webkit_uri_request_get_uri(request));
      }
      return TRUE;
    }
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    WebKitNavigationAction* action = ActionOf(decision);
    const gchar* name = webkit_navigation_action_get_frame_name(action);
    if (AskBeforePopup(b, action, name ? name : "")) {
      webkit_policy_decision_ignore(decision);
    } else {
      b->popup_state().approved = true;
      webkit_policy_decision_use(decision);
    }
    return TRUE;
  }
  return FALSE;
}

GtkWidget* OnCreate(WebKitWebView* view,
                    WebKitNavigationAction* action,
                    BrowserImpl* b) {
  CefRefPtr<BrowserImpl> keep(b);
  if (!b->popup_state().approved && AskBeforePopup(b, action, "")) {
    return nullptr;
  }
  b->popup_state().approved = false;
  CefRefPtr<BrowserImpl> popup = g_make_popup(b, view, nullptr);
  return GTK_WIDGET(popup->web_view());
}

}  // namespace

void ConnectPopupSignals(BrowserImpl* browser, PopupFactory make_popup) {
  g_make_popup = make_popup;
  g_signal_connect(browser->web_view(), "decide-policy",
                   G_CALLBACK(OnDecidePolicy), browser);
  g_signal_connect(browser->web_view(), "create", G_CALLBACK(OnCreate),
                   browser);
}

}  // namespace cefcompat
