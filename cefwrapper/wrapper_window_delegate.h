#ifndef CEFWRAPPER_WRAPPER_WINDOW_DELEGATE_H_
#define CEFWRAPPER_WRAPPER_WINDOW_DELEGATE_H_

#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"

// Behaviour of a top-level window (the main window and every popup window)
// that hosts one browser view.
//
// Threading: UI thread.
class WrapperWindowDelegate : public CefWindowDelegate {
 public:
  WrapperWindowDelegate(CefRefPtr<CefBrowserView> browser_view,
                        cef_runtime_style_t runtime_style,
                        cef_show_state_t initial_show_state);

  // CefViewDelegate methods:
  CefSize GetPreferredSize(CefRefPtr<CefView> view) override;

  // CefWindowDelegate methods:
  void OnWindowCreated(CefRefPtr<CefWindow> window) override;
  void OnWindowDestroyed(CefRefPtr<CefWindow> window) override;
  void OnWindowFullscreenTransition(CefRefPtr<CefWindow> window,
                                    bool is_completed) override;
  cef_show_state_t GetInitialShowState(CefRefPtr<CefWindow> window) override;
  bool CanClose(CefRefPtr<CefWindow> window) override;
  cef_runtime_style_t GetWindowRuntimeStyle() override;

 private:
  // The hosted view; released when the window is destroyed.
  CefRefPtr<CefBrowserView> browser_view_;
  const cef_runtime_style_t runtime_style_;
  const cef_show_state_t initial_show_state_;
  // Whether this window holds a suspension of the screen saver.
  bool screen_saver_suspended_ = false;

  IMPLEMENT_REFCOUNTING(WrapperWindowDelegate);
};

#endif  // CEFWRAPPER_WRAPPER_WINDOW_DELEGATE_H_
