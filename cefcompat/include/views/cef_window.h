// A top-level window.
#ifndef CEF_INCLUDE_VIEWS_CEF_WINDOW_H_
#define CEF_INCLUDE_VIEWS_CEF_WINDOW_H_
#pragma once

#include "include/cef_image.h"
#include "include/views/cef_display.h"
#include "include/views/cef_panel.h"
#include "include/views/cef_window_delegate.h"

// Declares the top-level window as a kind of panel, so its content is managed with the inherited
// child view methods while this class handles window state, title and icons. CreateTopLevelWindow
// takes the delegate that supplies the initial bounds, show state and frame style and receives the
// window's events. Show and Hide are separate calls from creation and Close.
class CefWindow : public CefPanel {
 public:
  static CefRefPtr<CefWindow> CreateTopLevelWindow(
      CefRefPtr<CefWindowDelegate> delegate);

  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void CenterWindow(const CefSize& size) = 0;
  virtual void Close() = 0;
  // A CefRefPtr keeps this object alive, not the window on screen, so code that holds one for long
  // can ask here before using it.
  virtual bool IsClosed() = 0;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual bool IsActive() = 0;
  virtual void BringToTop() = 0;
  virtual void SetAlwaysOnTop(bool on_top) = 0;
  virtual bool IsAlwaysOnTop() = 0;
  virtual void Maximize() = 0;
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual bool IsMaximized() = 0;
  virtual bool IsMinimized() = 0;
  virtual bool IsFullscreen() = 0;
  virtual CefRefPtr<CefView> GetFocusedView() = 0;
  virtual void SetTitle(const CefString& title) = 0;
  virtual CefString GetTitle() = 0;
  virtual void SetWindowIcon(CefRefPtr<CefImage> image) = 0;
  virtual CefRefPtr<CefImage> GetWindowIcon() = 0;
  virtual void SetWindowAppIcon(CefRefPtr<CefImage> image) = 0;
  virtual CefRefPtr<CefImage> GetWindowAppIcon() = 0;
  virtual CefRefPtr<CefDisplay> GetDisplay() = 0;
  virtual CefRect GetClientAreaBoundsInScreen() = 0;
  virtual CefWindowHandle GetWindowHandle() = 0;
  virtual cef_runtime_style_t GetRuntimeStyle() = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_WINDOW_H_
