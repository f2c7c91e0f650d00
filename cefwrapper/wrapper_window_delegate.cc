/*
 * Ties one browser view to one top-level window. The view is added when the window is created and
 * its reference dropped when the window is destroyed; in between, a close request for the window
 * is passed on to the browser. A flag records whether this window has suspended the screen saver,
 * so that the fullscreen and destroy handlers release only what was taken.
 */
#include "cefwrapper/wrapper_window_delegate.h"

#include "cefwrapper/screen_saver.h"
#include "include/wrapper/cef_helpers.h"

WrapperWindowDelegate::WrapperWindowDelegate(
    CefRefPtr<CefBrowserView> browser_view,
    cef_runtime_style_t runtime_style,
    cef_show_state_t initial_show_state)
    : browser_view_(browser_view),
      runtime_style_(runtime_style),
      initial_show_state_(initial_show_state) {}

CefSize WrapperWindowDelegate::GetPreferredSize(CefRefPtr<CefView> view) {
  CEF_REQUIRE_UI_THREAD();
  return CefSize(800, 600);
}

void WrapperWindowDelegate::OnWindowCreated(CefRefPtr<CefWindow> window) {
  CEF_REQUIRE_UI_THREAD();
  window->AddChildView(browser_view_);
  // A hidden window is neither shown nor focused; a minimized one is shown but does not ask for
  // focus.
  if (initial_show_state_ != CEF_SHOW_STATE_HIDDEN) {
    window->Show();
  }
  if (initial_show_state_ != CEF_SHOW_STATE_MINIMIZED &&
      initial_show_state_ != CEF_SHOW_STATE_HIDDEN) {
    // The page gets keyboard input from the start.
    browser_view_->RequestFocus();
  }
}

void WrapperWindowDelegate::OnWindowDestroyed(CefRefPtr<CefWindow> window) {
  CEF_REQUIRE_UI_THREAD();
  browser_view_ = nullptr;
  // Covers a window destroyed while still fullscreen, which would otherwise leave its suspension
  // in force.
  if (screen_saver_suspended_) {
    screen_saver_suspended_ = false;
    SuspendScreenSaver(false);
  }
}

void WrapperWindowDelegate::OnWindowFullscreenTransition(
    CefRefPtr<CefWindow> window,
    bool is_completed) {
  CEF_REQUIRE_UI_THREAD();
  if (!is_completed) {
    return;
  }
  // Fullscreen usually means a game or a show: keep the screen on while it
  // lasts, whatever the input devices.
  const bool fullscreen = window->IsFullscreen();
  // Acts only on a change, so a repeated notification of the same state makes no second request.
  if (fullscreen != screen_saver_suspended_) {
    screen_saver_suspended_ = fullscreen;
    SuspendScreenSaver(fullscreen);
  }
}

cef_show_state_t WrapperWindowDelegate::GetInitialShowState(
    CefRefPtr<CefWindow> window) {
  CEF_REQUIRE_UI_THREAD();
  return initial_show_state_;
}

bool WrapperWindowDelegate::CanClose(CefRefPtr<CefWindow> window) {
  CEF_REQUIRE_UI_THREAD();
  // With no view or browser left there is nothing to ask, so the window may close at once.
  if (!browser_view_) {
    return true;
  }
  CefRefPtr<CefBrowser> browser = browser_view_->GetBrowser();
  if (!browser) {
    return true;
  }
  // Runs the page's unload handling first; the client handler follows the
  // browser's close.
  return browser->GetHost()->TryCloseBrowser();
}

cef_runtime_style_t WrapperWindowDelegate::GetWindowRuntimeStyle() {
  CEF_REQUIRE_UI_THREAD();
  return runtime_style_;
}
