// A view that holds other views.
#ifndef CEF_INCLUDE_VIEWS_CEF_PANEL_H_
#define CEF_INCLUDE_VIEWS_CEF_PANEL_H_
#pragma once

#include "include/views/cef_panel_delegate.h"
#include "include/views/cef_view.h"

// Extends the view interface to a container whose children are kept in an indexed order. CefWindow
// derives from CefPanel, so it can only be forward-declared here, and AsWindow leads to it.
class CefWindow;

class CefPanel : public CefView {
 public:
  virtual CefRefPtr<CefWindow> AsWindow() = 0;
  virtual void Layout() = 0;
  virtual void AddChildView(CefRefPtr<CefView> view) = 0;
  virtual void AddChildViewAt(CefRefPtr<CefView> view, int index) = 0;
  virtual void ReorderChildView(CefRefPtr<CefView> view, int index) = 0;
  virtual void RemoveChildView(CefRefPtr<CefView> view) = 0;
  virtual void RemoveAllChildViews() = 0;
  virtual size_t GetChildViewCount() = 0;
  // The index is an int while GetChildViewCount returns size_t, so loops need a conversion.
  virtual CefRefPtr<CefView> GetChildViewAt(int index) = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_PANEL_H_
