// Callbacks of a top-level window.
#ifndef CEF_INCLUDE_VIEWS_CEF_WINDOW_DELEGATE_H_
#define CEF_INCLUDE_VIEWS_CEF_WINDOW_DELEGATE_H_
#pragma once

#include "include/views/cef_panel_delegate.h"

// Lets an embedder describe a top-level window and follow its life from creation to destruction.
// Notifications have empty bodies, while the queries default to an ordinary window: framed,
// resizable, closable, without parent and not modal. CefWindow is forward-declared because its
// header includes this one.
class CefWindow;

class CefWindowDelegate : public CefPanelDelegate {
 public:
  virtual void OnWindowCreated(CefRefPtr<CefWindow> window) {}
  virtual void OnWindowClosing(CefRefPtr<CefWindow> window) {}
  virtual void OnWindowDestroyed(CefRefPtr<CefWindow> window) {}
  virtual void OnWindowActivationChanged(CefRefPtr<CefWindow> window,
                                         bool active) {}
  virtual void OnWindowBoundsChanged(CefRefPtr<CefWindow> window,
                                     const CefRect& new_bounds) {}
  virtual void OnWindowFullscreenTransition(CefRefPtr<CefWindow> window,
                                            bool is_completed) {}
  virtual CefRefPtr<CefWindow> GetParentWindow(CefRefPtr<CefWindow> window,
                                               bool* is_menu,
                                               bool* can_activate_menu) {
    // |is_menu| and |can_activate_menu| are left unwritten, so the caller has to initialize them
    // before the call.
    return nullptr;
  }
  virtual bool IsWindowModalDialog(CefRefPtr<CefWindow> window) {
    return false;
  }
  virtual CefRect GetInitialBounds(CefRefPtr<CefWindow> window) {
    // An empty rectangle (0, 0, 0 x 0) asks for no particular bounds.
    return CefRect();
  }
  virtual cef_show_state_t GetInitialShowState(CefRefPtr<CefWindow> window) {
    return CEF_SHOW_STATE_NORMAL;
  }
  virtual bool IsFrameless(CefRefPtr<CefWindow> window) { return false; }
  virtual bool WithStandardWindowButtons(CefRefPtr<CefWindow> window) {
    // A virtual call, so a subclass that overrides just IsFrameless to return true also loses the
    // standard buttons. Override both to have a frameless window with buttons.
    return !IsFrameless(window);
  }
  virtual bool GetTitlebarHeight(CefRefPtr<CefWindow> window,
                                 float* titlebar_height) {
    // |titlebar_height| is not written here; its value counts only when an override returns true.
    return false;
  }
  virtual cef_state_t AcceptsFirstMouse(CefRefPtr<CefWindow> window) {
    // Neither enabled nor disabled: the choice is left to the framework.
    return STATE_DEFAULT;
  }
  virtual bool CanResize(CefRefPtr<CefWindow> window) { return true; }
  virtual bool CanMaximize(CefRefPtr<CefWindow> window) { return true; }
  virtual bool CanMinimize(CefRefPtr<CefWindow> window) { return true; }
  virtual bool CanClose(CefRefPtr<CefWindow> window) { return true; }
  virtual bool OnAccelerator(CefRefPtr<CefWindow> window, int command_id) {
    // Tells the caller that the command was not handled.
    return false;
  }
  virtual void OnThemeColorsChanged(CefRefPtr<CefWindow> window,
                                    bool chrome_theme) {}
  virtual cef_runtime_style_t GetWindowRuntimeStyle() {
    return CEF_RUNTIME_STYLE_DEFAULT;
  }
};

#endif  // CEF_INCLUDE_VIEWS_CEF_WINDOW_DELEGATE_H_
