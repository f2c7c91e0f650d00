// Media access goes to OnRequestMediaAccessPermission, every other kind of
// request to OnShowPermissionPrompt. Unhandled requests are denied.

#include "src/browser/permission_bridge.h"

#include <string>

#include "include/cef_permission_handler.h"
#include "src/browser/browser_impl.h"

namespace cefcompat {

namespace {

// Turns WebKit's permission signals into client callbacks that may be answered after the signal
// has returned. OnPermission works out the page's origin and the kind of request, then wraps the
// request in a ref-counted callback whose RequestHolder carries the answer back to WebKit. Only
// the first answer counts, so the client's reply, the fallback for a false return and the holder's
// destructor can follow one another in any order. Permission state queries take a separate path
// that does not involve the client.
uint64_t g_next_prompt_id = 1;

// Answers a request once; an unanswered request is denied when dropped.
class RequestHolder {
 public:
  // Takes its own reference, because the client may keep the callback longer than the signal's
  // emission lasts.
  explicit RequestHolder(WebKitPermissionRequest* request)
      : request_(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))) {}
  ~RequestHolder() {
    // Does nothing if an answer was given; it must come before the unref, as a denial still uses
    // the request.
    Answer(false);
    g_object_unref(request_);
  }
  void Answer(bool allow) {
    if (answered_) {
      return;
    }
    // Set before WebKit is called, so a nested call to Answer finds the request already settled.
    answered_ = true;
    if (allow) {
      webkit_permission_request_allow(request_);
    } else {
      webkit_permission_request_deny(request_);
    }
  }

 private:
  WebKitPermissionRequest* request_;
  bool answered_ = false;
};

class MediaAccessCallbackImpl : public CefMediaAccessCallback {
 public:
  MediaAccessCallbackImpl(WebKitPermissionRequest* request, uint32_t requested)
      : holder_(request), requested_(requested) {}

  void Continue(uint32_t allowed_permissions) override {
    // WebKit can only allow or deny the request as a whole, so a partial grant is a denial:
    // requested 3 with allowed 1 gives 1, not 3, and is refused, while allowed 7 gives 3 and
    // passes. The zero test is needed because an empty request would otherwise match any answer.
    holder_.Answer((allowed_permissions & requested_) == requested_ &&
                   requested_ != 0);
  }
  void Cancel() override { holder_.Answer(false); }

 private:
  RequestHolder holder_;
  const uint32_t requested_;
  IMPLEMENT_REFCOUNTING(MediaAccessCallbackImpl);
};

class PromptCallbackImpl : public CefPermissionPromptCallback {
 public:
  explicit PromptCallbackImpl(WebKitPermissionRequest* request)
      : holder_(request) {}

  void Continue(cef_permission_request_result_t result) override {
    // Every result other than accept, such as dismiss or ignore, ends as a denial.
    holder_.Answer(result == CEF_PERMISSION_RESULT_ACCEPT);
  }

 private:
  RequestHolder holder_;
  IMPLEMENT_REFCOUNTING(PromptCallbackImpl);
};

// Keeps only scheme, host and port, with a closing slash; path and query are dropped. A null or
// unparsable URI gives an empty string.
std::string OriginOf(const gchar* uri) {
  if (!uri) {
    return std::string();
  }
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) {
    return std::string();
  }
  std::string origin = g_uri_get_scheme(parsed);
  origin += "://";
  const gchar* host = g_uri_get_host(parsed);
  origin += host ? host : "";
  // GLib reports -1 when the URI names no port, and then none is written.
  if (g_uri_get_port(parsed) > 0) {
    origin += ":" + std::to_string(g_uri_get_port(parsed));
  }
  origin += "/";
  g_uri_unref(parsed);
  return origin;
}

uint32_t PromptTypeFor(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    return CEF_PERMISSION_TYPE_GEOLOCATION;
  }
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    return CEF_PERMISSION_TYPE_NOTIFICATIONS;
  }
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) {
    return CEF_PERMISSION_TYPE_POINTER_LOCK;
  }
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    return CEF_PERMISSION_TYPE_CLIPBOARD;
  }
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) {
    return CEF_PERMISSION_TYPE_STORAGE_ACCESS;
  }
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) {
    return CEF_PERMISSION_TYPE_PROTECTED_MEDIA_IDENTIFIER;
  }
  // This request covers cameras and microphones together, hence both bits.
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    return CEF_PERMISSION_TYPE_CAMERA_STREAM | CEF_PERMISSION_TYPE_MIC_STREAM;
  }
  // An unrecognised kind still reaches the client's prompt, with no type bit set.
  return CEF_PERMISSION_TYPE_NONE;
}

// Returns TRUE on every path, so WebKit's default handling never runs; by then the request is
// either answered or held by a callback.
gboolean OnPermission(WebKitWebView* view,
                      WebKitPermissionRequest* request,
                      BrowserImpl* browser) {
  CefRefPtr<CefClient> client = browser->client();
  CefRefPtr<CefPermissionHandler> handler =
      client ? client->GetPermissionHandler() : nullptr;
  if (!handler) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  // This is the address of the view's page, also when the request comes from an iframe.
  std::string origin = OriginOf(webkit_web_view_get_uri(browser->web_view()));
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    WebKitUserMediaPermissionRequest* media =
        WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    uint32_t requested = 0;
    // Screen capture always sets the video bit and adds audio if asked; camera and microphone bits
    // are set only in the other branch, so the two groups never mix.
    if (webkit_user_media_permission_is_for_display_device(media)) {
      requested |= CEF_MEDIA_PERMISSION_DESKTOP_VIDEO_CAPTURE;
      if (webkit_user_media_permission_is_for_audio_device(media)) {
        requested |= CEF_MEDIA_PERMISSION_DESKTOP_AUDIO_CAPTURE;
      }
    } else {
      if (webkit_user_media_permission_is_for_audio_device(media)) {
        requested |= CEF_MEDIA_PERMISSION_DEVICE_AUDIO_CAPTURE;
      }
      if (webkit_user_media_permission_is_for_video_device(media)) {
        requested |= CEF_MEDIA_PERMISSION_DEVICE_VIDEO_CAPTURE;
      }
    }
    CefRefPtr<MediaAccessCallbackImpl> callback =
        new MediaAccessCallbackImpl(request, requested);
    if (!handler->OnRequestMediaAccessPermission(
            browser, browser->GetMainFrame(), origin, requested, callback)) {
      // Has no effect if the handler already answered through the callback before returning false.
      callback->Cancel();
    }
    return TRUE;
  }
  CefRefPtr<PromptCallbackImpl> callback = new PromptCallbackImpl(request);
  // Each prompt uses up one id, even if it goes unhandled; media requests take none.
  if (!handler->OnShowPermissionPrompt(browser, g_next_prompt_id++, origin,
                                       PromptTypeFor(request), callback)) {
    callback->Continue(CEF_PERMISSION_RESULT_DENY);
  }
  return TRUE;
}

// Chromium grants the screen wake lock without asking; WebKit asks here
// first and refuses the lock unless it is granted.
gboolean OnQueryPermission(WebKitWebView* view,
                           WebKitPermissionStateQuery* query,
                           BrowserImpl* browser) {
  if (g_strcmp0(webkit_permission_state_query_get_name(query),
                "screen-wake-lock") != 0) {
    // Leaves every other query to WebKit's own handling.
    return FALSE;
  }
  webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_GRANTED);
  return TRUE;
}

}  // namespace

void ConnectPermissionSignals(BrowserImpl* browser) {
  WebKitWebView* view = browser->web_view();
  g_signal_connect(view, "permission-request", G_CALLBACK(OnPermission),
                   browser);
  g_signal_connect(view, "query-permission-state",
                   G_CALLBACK(OnQueryPermission), browser);
}

}  // namespace cefcompat
