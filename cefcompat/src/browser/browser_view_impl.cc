// Browser views: the web view of one browser as a CefView.

#include "src/browser/browser_view_impl.h"

#include "include/wrapper/cef_helpers.h"

namespace cefcompat {

// The browser must not be null, as its web view is read straight away. The view takes its own
// reference to that widget, then registers itself with the browser; the destructor undoes both.
BrowserViewImpl::BrowserViewImpl(CefRefPtr<BrowserImpl> browser,
                                 CefRefPtr<CefBrowserViewDelegate> delegate)
    : browser_(browser),
      widget_(GTK_WIDGET(g_object_ref(browser->web_view()))),
      delegate_(delegate) {
  browser_->AttachView(this, delegate_.get());
}

BrowserViewImpl::~BrowserViewImpl() {
  // Detach comes first, while browser_ still holds the browser, so the browser is not left
  // pointing at a destroyed view.
  browser_->DetachView(this);
  g_object_unref(widget_);
}

CefRefPtr<CefWindow> BrowserViewImpl::GetWindow() {
  CEF_REQUIRE_UI_THREAD();
  // A closed window counts as none, even while the pointer is still set.
  if (!window_ || window_->IsClosed()) {
    return nullptr;
  }
  return window_;
}

void BrowserViewImpl::SetBounds(const CefRect& bounds) {
  CEF_REQUIRE_UI_THREAD();
  // Only a minimum size is requested: x and y are dropped and GTK's layout decides the rest, so
  // GetBounds, which reads the allocation, can differ from what was set here.
  gtk_widget_set_size_request(widget_, bounds.width, bounds.height);
}

CefRect BrowserViewImpl::GetBounds() {
  CEF_REQUIRE_UI_THREAD();
  GtkAllocation a;
  gtk_widget_get_allocation(widget_, &a);
  return CefRect(a.x, a.y, a.width, a.height);
}

CefRect BrowserViewImpl::GetBoundsInScreen() {
  CEF_REQUIRE_UI_THREAD();
  CefRect bounds = GetBounds();
  // A view at (0, 30) in a client area at (100, 50) gives (100, 80); without a window the position
  // stays relative to the parent.
  if (window_) {
    CefRect client = window_->GetClientAreaBoundsInScreen();
    bounds.x += client.x;
    bounds.y += client.y;
  }
  return bounds;
}

void BrowserViewImpl::SetSize(const CefSize& size) {
  CEF_REQUIRE_UI_THREAD();
  gtk_widget_set_size_request(widget_, size.width, size.height);
}

CefSize BrowserViewImpl::GetSize() {
  CEF_REQUIRE_UI_THREAD();
  CefRect b = GetBounds();
  return CefSize(b.width, b.height);
}

void BrowserViewImpl::SetPosition(const CefPoint& position) {
  CEF_REQUIRE_UI_THREAD();
  // The one child view fills its window (CEF's fill layout).
  NOTIMPLEMENTED();
}

CefPoint BrowserViewImpl::GetPosition() {
  CEF_REQUIRE_UI_THREAD();
  CefRect b = GetBounds();
  return CefPoint(b.x, b.y);
}

CefSize BrowserViewImpl::GetPreferredSize() {
  CEF_REQUIRE_UI_THREAD();
  if (delegate_) {
    CefSize size = delegate_->GetPreferredSize(this);
    // A size with either side zero or less is empty, so a delegate answering 0x600 gets 800x600.
    if (!size.IsEmpty()) {
      return size;
    }
  }
  return CefSize(800, 600);
}

CefRefPtr<CefBrowser> BrowserViewImpl::GetBrowser() {
  CEF_REQUIRE_UI_THREAD();
  if (!browser_ || browser_->closed()) {
    return nullptr;
  }
  return browser_;
}

void BrowserViewImpl::SetPreferAccelerators(bool prefer_accelerators) {
  CEF_REQUIRE_UI_THREAD();
  // Windows have no keyboard accelerators here.
  NOTIMPLEMENTED();
}

cef_runtime_style_t BrowserViewImpl::GetRuntimeStyle() {
  CEF_REQUIRE_UI_THREAD();
  return browser_ ? browser_->GetRuntimeStyle() : CEF_RUNTIME_STYLE_ALLOY;
}

GtkWidget* BrowserViewImpl::widget() {
  return widget_;
}

}  // namespace cefcompat

// static
CefRefPtr<CefBrowserView> CefBrowserView::GetForBrowser(
    CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  if (!browser) {
    return nullptr;
  }
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  // The cast is unchecked: it relies on every browser host being a BrowserImpl.
  cefcompat::BrowserImpl* impl =
      static_cast<cefcompat::BrowserImpl*>(host.get());
  return impl ? impl->browser_view() : nullptr;
}
