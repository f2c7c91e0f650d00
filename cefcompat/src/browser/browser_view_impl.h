// CefBrowserView over a browser's web view. UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_BROWSER_VIEW_IMPL_H_
#define CEFCOMPAT_SRC_BROWSER_BROWSER_VIEW_IMPL_H_

#include <gtk/gtk.h>

#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "src/browser/browser_impl.h"
#include "src/browser/view_base.h"

namespace cefcompat {

class BrowserViewImpl : public ViewBase<CefBrowserView> {
 public:
  BrowserViewImpl(CefRefPtr<BrowserImpl> browser,
                  CefRefPtr<CefBrowserViewDelegate> delegate);

  ~BrowserViewImpl() override;

  CefRefPtr<BrowserImpl> browser_impl() const { return browser_; }
  // Set by the window that holds this view; null when in none.
  void set_window(CefWindow* window) { window_ = window; }

  // CefView methods:
  CefRefPtr<CefBrowserView> AsBrowserView() override { return this; }
  CefString GetTypeString() override { return "BrowserView"; }
  CefRefPtr<CefViewDelegate> GetDelegate() override { return delegate_; }
  CefRefPtr<CefWindow> GetWindow() override;
  CefRefPtr<CefView> GetParentView() override { return GetWindow(); }
  void SetBounds(const CefRect& bounds) override;
  CefRect GetBounds() override;
  CefRect GetBoundsInScreen() override;
  void SetSize(const CefSize& size) override;
  CefSize GetSize() override;
  void SetPosition(const CefPoint& position) override;
  CefPoint GetPosition() override;
  CefSize GetPreferredSize() override;

  // CefBrowserView methods:
  CefRefPtr<CefBrowser> GetBrowser() override;
  void SetPreferAccelerators(bool prefer_accelerators) override;
  cef_runtime_style_t GetRuntimeStyle() override;

 protected:
  GtkWidget* widget() override;

 private:
  // The browser keeps a pointer back to this view, which the destructor
  // clears.
  CefRefPtr<BrowserImpl> browser_;
  GtkWidget* widget_;  // the browser's web view, strong reference
  CefRefPtr<CefBrowserViewDelegate> delegate_;
  // Not owned: the window sets it while it holds this view (in its
  // children) and clears it when it lets go or is destroyed. UI thread.
  CefWindow* window_ = nullptr;

  IMPLEMENT_REFCOUNTING(BrowserViewImpl);
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_BROWSER_VIEW_IMPL_H_
