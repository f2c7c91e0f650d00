#include "cefwrapper/wrapper_handler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "cefwrapper/page_bridge.h"
#include "cefwrapper/wrapper_app.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/cef_parser.h"
#include "include/cef_task.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace {

// The live handler; UI thread only. Holds no reference.
WrapperHandler* g_wrapper_handler = nullptr;

// A page died more than this many times within kRestartPeriod: it is not
// loaded again.
constexpr size_t kMaxRestarts = 3;
constexpr std::chrono::seconds kRestartPeriod(60);
// Past that, what is loaded next waits 5 s, then twice as long after each
// death, up to 10 minutes: a few starts an hour where a process can't live.
constexpr std::chrono::seconds kFirstRestartDelay(5);
constexpr std::chrono::minutes kMaxRestartDelay(10);

// A page's process that the engine reports unresponsive (CEF: after 15 s
// without an answer) and that still has not answered this much later is
// ended, and its page loaded again like after a crash. 30 s in all: far
// beyond the few seconds a big game's start may block its page on a small
// board (compiling WebAssembly, decoding assets), short enough for a board
// nobody watches.
constexpr std::chrono::seconds kEngineUnresponsiveAfter(15);
constexpr std::chrono::seconds kUnresponsiveGrace(15);
constexpr long long kHungSeconds =
    (kEngineUnresponsiveAfter + kUnresponsiveGrace).count();

std::string DataUrlOf(const std::string& page) {
  return "data:text/html;base64," +
         CefURIEncode(CefBase64Encode(page.data(), page.size()), false)
             .ToString();
}

// The white page shown in a frame whose load failed, as a data URL.
std::string GetErrorPageUrl(const std::string& failed_url,
                            const std::string& error_text,
                            int error_code) {
  return DataUrlOf("<html><body bgcolor=\"white\"><h2>Failed to load URL " +
                   failed_url + " with error " + error_text + " (" +
                   std::to_string(error_code) + ").</h2></body></html>");
}

// Shown instead of a page whose process keeps dying.
std::string GetStoppedPageUrl() {
  return DataUrlOf(
      "<html><head><title>The app stopped</title></head>"
      "<body bgcolor=\"white\"><h2>The app stopped</h2><p>Its page stopped "
      "working several times in a short time, so it was not started "
      "again.</p></body></html>");
}

}  // namespace

WrapperHandler::WrapperHandler(bool is_alloy_style, WrapperApp* app)
    : is_alloy_style_(is_alloy_style),
      app_(app),
      permission_handler_(new WrapperPermissionHandler()),
      restart_limiter_(kMaxRestarts,
                       kRestartPeriod,
                       kFirstRestartDelay,
                       kMaxRestartDelay) {
  g_wrapper_handler = this;
}

WrapperHandler::~WrapperHandler() {
  if (g_wrapper_handler == this) {
    g_wrapper_handler = nullptr;
  }
}

// static
WrapperHandler* WrapperHandler::GetInstance() {
  return g_wrapper_handler;
}

bool WrapperHandler::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefProcessId source_process,
    CefRefPtr<CefProcessMessage> message) {
  CEF_REQUIRE_UI_THREAD();
  if (message->GetName() != kReceivedMessageFromJs) {
    return false;
  }
  app_->HandlePageMessage(GetTextArgument(message));
  return true;
}

void WrapperHandler::OnTitleChange(CefRefPtr<CefBrowser> browser,
                                   const CefString& title) {
  CEF_REQUIRE_UI_THREAD();
  CefRefPtr<CefBrowserView> browser_view =
      CefBrowserView::GetForBrowser(browser);
  if (browser_view) {
    CefRefPtr<CefWindow> window = browser_view->GetWindow();
    if (window) {
      window->SetTitle(title);
    }
  } else if (is_alloy_style_) {
    SetX11WindowTitle(browser, title);
  }
}

bool WrapperHandler::OnBeforePopup(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    int popup_id,
    const CefString& target_url,
    const CefString& target_frame_name,
    CefLifeSpanHandler::WindowOpenDisposition target_disposition,
    bool user_gesture,
    const CefPopupFeatures& popupFeatures,
    CefWindowInfo& windowInfo,
    CefRefPtr<CefClient>& client,
    CefBrowserSettings& settings,
    CefRefPtr<CefDictionaryValue>& extra_info,
    bool* no_javascript_access) {
  CEF_REQUIRE_UI_THREAD();
  if (target_disposition >= CEF_WOD_NEW_FOREGROUND_TAB &&
      target_disposition <= CEF_WOD_OFF_THE_RECORD) {
    const std::string url = target_url.ToString();
    const ExternalUrlGate::Verdict verdict = external_url_gate_.Check(
        url, user_gesture, ExternalUrlGate::Clock::now());
    if (verdict == ExternalUrlGate::Verdict::kOpen) {
      OpenUrlExternally(url);
    } else {
      fputs(DescribeRefusal(verdict, url).c_str(), stderr);
      fflush(stderr);
    }
    return true;
  }
  return false;
}

void WrapperHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  // Every browser of this program is created in Alloy style.
  CHECK_EQ(is_alloy_style_ ? CEF_RUNTIME_STYLE_ALLOY : CEF_RUNTIME_STYLE_CHROME,
           browser->GetHost()->GetRuntimeStyle());
  browsers_.push_back(browser);
  // Host texts that waited for the main browser can go now.
  if (app_) {
    app_->FlushPendingPageTexts();
  }
}

bool WrapperHandler::DoClose(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  return false;
}

void WrapperHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  for (auto it = browsers_.begin(); it != browsers_.end(); ++it) {
    if ((*it)->IsSame(browser)) {
      browsers_.erase(it);
      break;
    }
  }
  if (browsers_.empty()) {
    CefQuitMessageLoop();
  }
}

void WrapperHandler::OnLoadError(CefRefPtr<CefBrowser> browser,
                                 CefRefPtr<CefFrame> frame,
                                 ErrorCode errorCode,
                                 const CefString& errorText,
                                 const CefString& failedUrl) {
  CEF_REQUIRE_UI_THREAD();
  // Aborted loads (including navigations cancelled in OnBeforeBrowse) show
  // nothing; Chrome style shows its own page.
  if (errorCode == ERR_ABORTED || !is_alloy_style_) {
    return;
  }
  LoadOwnPage(frame, GetErrorPageUrl(failedUrl.ToString(), errorText.ToString(),
                                     errorCode));
}

void WrapperHandler::LoadOwnPage(CefRefPtr<CefFrame> frame,
                                 const std::string& url) {
  own_page_url_ = url;
  frame->LoadURL(url);
}

bool WrapperHandler::OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                                    CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefRequest> request,
                                    bool user_gesture,
                                    bool is_redirect) {
  CEF_REQUIRE_UI_THREAD();
  if (!frame->IsMain()) {
    return false;
  }
  const std::string url = request->GetURL().ToString();
  // The handler's own error pages.
  if (!own_page_url_.empty() && url == own_page_url_) {
    return false;
  }
  const std::string& base_url = app_->base_url();
  // Main-frame navigation stays inside the app's own URL space.
  return url.compare(0, base_url.size(), base_url) != 0;
}

bool WrapperHandler::OnRenderProcessUnresponsive(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefUnresponsiveProcessCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  unresponsive_.emplace_back(browser, callback);
  CefPostDelayedTask(
      TID_UI,
      base::BindOnce(&WrapperHandler::EndIfStillUnresponsive,
                     CefRefPtr<WrapperHandler>(this), browser, callback),
      std::chrono::duration_cast<std::chrono::milliseconds>(kUnresponsiveGrace)
          .count());
  return true;
}

void WrapperHandler::OnRenderProcessResponsive(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  unresponsive_.remove_if(
      [&](const auto& entry) { return entry.first->IsSame(browser); });
}

void WrapperHandler::EndIfStillUnresponsive(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefUnresponsiveProcessCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  auto it = std::find_if(
      unresponsive_.begin(), unresponsive_.end(), [&](const auto& entry) {
        return entry.first->IsSame(browser) && entry.second == callback;
      });
  if (it == unresponsive_.end()) {
    return;  // it answered, or its process ended otherwise
  }
  unresponsive_.erase(it);
  ended_as_hung_.push_back(browser);
  callback->Terminate();
}

void WrapperHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                               TerminationStatus status,
                                               int error_code,
                                               const CefString& error_string) {
  CEF_REQUIRE_UI_THREAD();
  // Nobody may be watching the board: load the page again, keeping the
  // window and everything else of the browser process, unless it keeps
  // dying, which would only loop.
  unresponsive_.remove_if(
      [&](const auto& entry) { return entry.first->IsSame(browser); });
  const size_t hung_before = ended_as_hung_.size();
  ended_as_hung_.remove_if(
      [&](const CefRefPtr<CefBrowser>& each) { return each->IsSame(browser); });
  const bool hung = ended_as_hung_.size() != hung_before;
  const RestartLimiter::Decision decision =
      restart_limiter_.OnProcessDied(std::chrono::steady_clock::now());
  std::string reason = error_string.ToString();
  if (hung) {
    reason = "it did not answer for " + std::to_string(kHungSeconds) + " s";
  } else if (status == TS_PROCESS_OOM) {
    reason = "it used more than its memory limit of " +
             std::to_string(app_->memory_limit_mb()) + " MB";
  }
  const long long delay_s =
      std::chrono::duration_cast<std::chrono::seconds>(decision.delay).count();
  std::string next =
      decision.restart ? "loading it again" : "showing an error page instead";
  if (delay_s > 0) {
    next = (decision.restart ? "loading it again in "
                             : "showing an error page in ") +
           std::to_string(delay_s) + " s, as it keeps ending";
  }
  fprintf(stderr,
          "Error: the page's process ended (status %d, code %d%s%s); %s\n",
          static_cast<int>(status), error_code, reason.empty() ? "" : ", ",
          reason.c_str(), next.c_str());
  fflush(stderr);

  if (decision.delay > RestartLimiter::Clock::duration::zero()) {
    // Another process now would most likely die the same way: nothing runs
    // in the window until the delay has passed.
    CefPostDelayedTask(
        TID_UI,
        base::BindOnce(&WrapperHandler::LoadAfterDeath,
                       CefRefPtr<WrapperHandler>(this), browser,
                       decision.restart),
        std::chrono::duration_cast<std::chrono::milliseconds>(decision.delay)
            .count());
    return;
  }
  LoadAfterDeath(browser, decision.restart);
}

void WrapperHandler::LoadAfterDeath(CefRefPtr<CefBrowser> browser,
                                    bool restart) {
  CEF_REQUIRE_UI_THREAD();
  // The browser may have closed while a delay ran.
  bool live = false;
  for (const CefRefPtr<CefBrowser>& each : browsers_) {
    live = live || each->IsSame(browser);
  }
  CefRefPtr<CefFrame> frame = live ? browser->GetMainFrame() : nullptr;
  if (!frame) {
    return;
  }
  if (!restart) {
    LoadOwnPage(frame, GetStoppedPageUrl());
  } else if (browsers_.front()->IsSame(browser)) {
    // The main browser starts over at the app's start page.
    frame->LoadURL(app_->start_url());
  } else {
    browser->Reload();
  }
}
