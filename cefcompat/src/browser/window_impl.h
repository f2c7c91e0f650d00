// CefWindow over a GtkWindow and CefBrowserView over a browser's web view.
// UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_VIEWS_IMPL_H_
#define CEFCOMPAT_SRC_BROWSER_VIEWS_IMPL_H_

#include <gtk/gtk.h>

#include <vector>

#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "src/browser/browser_impl.h"

namespace cefcompat {

class WindowImpl;

// The view part shared by windows and browser views.
template <class Interface>
class ViewBase : public Interface {
 public:
  CefRefPtr<CefBrowserView> AsBrowserView() override { return nullptr; }
  CefRefPtr<CefPanel> AsPanel() override { return nullptr; }
  CefString ToString(bool include_children) override {
    return this->GetTypeString();
  }
  bool IsValid() override { return true; }
  bool IsAttached() override { return this->GetWindow() != nullptr; }
  bool IsSame(CefRefPtr<CefView> that) override {
    return that.get() == static_cast<CefView*>(this);
  }
  int GetID() override { return id_; }
  void SetID(int id) override { id_ = id; }
  int GetGroupID() override { return group_id_; }
  void SetGroupID(int group_id) override { group_id_ = group_id; }
  CefRefPtr<CefView> GetParentView() override { return nullptr; }
  CefRefPtr<CefView> GetViewForID(int id) override {
    return id == id_ ? this : nullptr;
  }
  void SetInsets(const CefInsets& insets) override {}
  CefInsets GetInsets() override { return CefInsets(); }
  void SizeToPreferredSize() override {
    this->SetSize(this->GetPreferredSize());
  }
  CefSize GetMinimumSize() override { return CefSize(); }
  CefSize GetMaximumSize() override { return CefSize(); }
  int GetHeightForWidth(int width) override { return 0; }
  void InvalidateLayout() override {}
  void SetEnabled(bool enabled) override {
    gtk_widget_set_sensitive(widget(), enabled);
  }
  bool IsEnabled() override { return gtk_widget_get_sensitive(widget()); }
  void SetFocusable(bool focusable) override {
    gtk_widget_set_can_focus(widget(), focusable);
  }
  bool IsFocusable() override { return gtk_widget_get_can_focus(widget()); }
  bool IsAccessibilityFocusable() override { return IsFocusable(); }
  bool HasFocus() override { return gtk_widget_has_focus(widget()); }
  void RequestFocus() override { gtk_widget_grab_focus(widget()); }
  void SetBackgroundColor(cef_color_t color) override { background_ = color; }
  cef_color_t GetBackgroundColor() override { return background_; }
  void SetVisible(bool visible) override {
    gtk_widget_set_visible(widget(), visible);
  }
  bool IsVisible() override { return gtk_widget_get_visible(widget()); }
  bool IsDrawn() override { return gtk_widget_is_drawable(widget()); }

 protected:
  virtual GtkWidget* widget() = 0;

 private:
  int id_ = 0;
  int group_id_ = 0;
  cef_color_t background_ = 0;
};

class BrowserViewImpl : public ViewBase<CefBrowserView> {
 public:
  BrowserViewImpl(CefRefPtr<BrowserImpl> browser,
                  CefRefPtr<CefBrowserViewDelegate> delegate);

  CefRefPtr<BrowserImpl> browser_impl() const { return browser_; }
  CefRefPtr<CefBrowserViewDelegate> delegate() const { return delegate_; }
  void set_window(WindowImpl* window) { window_ = window; }
  // The browser ended: the view keeps no browser.
  void OnBrowserDestroyed();

  // CefView methods:
  CefRefPtr<CefBrowserView> AsBrowserView() override { return this; }
  CefString GetTypeString() override { return "BrowserView"; }
  CefRefPtr<CefViewDelegate> GetDelegate() override { return delegate_; }
  CefRefPtr<CefWindow> GetWindow() override;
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
  void SetPreferAccelerators(bool prefer_accelerators) override {}
  cef_runtime_style_t GetRuntimeStyle() override;

 protected:
  GtkWidget* widget() override;

 private:
  CefRefPtr<BrowserImpl> browser_;
  GtkWidget* widget_;  // the browser's web view, strong reference
  CefRefPtr<CefBrowserViewDelegate> delegate_;
  WindowImpl* window_ = nullptr;  // not owned; set while in a window

  IMPLEMENT_REFCOUNTING(BrowserViewImpl);
};

class WindowImpl : public ViewBase<CefWindow> {
 public:
  explicit WindowImpl(CefRefPtr<CefWindowDelegate> delegate);
  ~WindowImpl() override;

  // CefView methods:
  CefRefPtr<CefPanel> AsPanel() override { return this; }
  CefString GetTypeString() override { return "Window"; }
  CefRefPtr<CefViewDelegate> GetDelegate() override { return delegate_; }
  CefRefPtr<CefWindow> GetWindow() override { return closed_ ? nullptr : this; }
  void SetBounds(const CefRect& bounds) override;
  CefRect GetBounds() override;
  CefRect GetBoundsInScreen() override;
  void SetSize(const CefSize& size) override;
  CefSize GetSize() override;
  void SetPosition(const CefPoint& position) override;
  CefPoint GetPosition() override;
  CefSize GetPreferredSize() override;

  // CefPanel methods:
  CefRefPtr<CefWindow> AsWindow() override { return this; }
  void Layout() override {}
  void AddChildView(CefRefPtr<CefView> view) override;
  void AddChildViewAt(CefRefPtr<CefView> view, int index) override;
  void ReorderChildView(CefRefPtr<CefView> view, int index) override {}
  void RemoveChildView(CefRefPtr<CefView> view) override;
  void RemoveAllChildViews() override;
  size_t GetChildViewCount() override { return children_.size(); }
  CefRefPtr<CefView> GetChildViewAt(int index) override;

  // CefWindow methods:
  void Show() override;
  void Hide() override;
  void CenterWindow(const CefSize& size) override;
  void Close() override;
  bool IsClosed() override { return closed_; }
  void Activate() override;
  void Deactivate() override;
  bool IsActive() override;
  void BringToTop() override;
  void SetAlwaysOnTop(bool on_top) override;
  bool IsAlwaysOnTop() override { return always_on_top_; }
  void Maximize() override;
  void Minimize() override;
  void Restore() override;
  void SetFullscreen(bool fullscreen) override;
  bool IsMaximized() override;
  bool IsMinimized() override;
  bool IsFullscreen() override;
  CefRefPtr<CefView> GetFocusedView() override;
  void SetTitle(const CefString& title) override;
  CefString GetTitle() override;
  void SetWindowIcon(CefRefPtr<CefImage> image) override;
  CefRefPtr<CefImage> GetWindowIcon() override { return window_icon_; }
  void SetWindowAppIcon(CefRefPtr<CefImage> image) override;
  CefRefPtr<CefImage> GetWindowAppIcon() override { return app_icon_; }
  CefRect GetClientAreaBoundsInScreen() override;
  CefRefPtr<CefDisplay> GetDisplay() override;
  CefWindowHandle GetWindowHandle() override;
  cef_runtime_style_t GetRuntimeStyle() override;

 protected:
  GtkWidget* widget() override { return window_; }

 private:
  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent*, gpointer self);
  static void OnDestroy(GtkWidget* widget, gpointer self);
  static gboolean OnMapEvent(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnStateEvent(GtkWidget* widget,
                               GdkEventWindowState* event,
                               gpointer self);
  static gboolean OnConfigure(GtkWidget* widget,
                              GdkEventConfigure* event,
                              gpointer self);
  static void OnActiveChanged(GObject*, GParamSpec*, gpointer self);
  void UpdateIcons();

  GtkWidget* window_;  // the GtkWindow; destroyed by GTK
  CefRefPtr<CefWindowDelegate> delegate_;
  std::vector<CefRefPtr<CefView>> children_;
  CefRefPtr<CefImage> window_icon_;
  CefRefPtr<CefImage> app_icon_;
  CefRefPtr<CefWindow> self_ref_;  // keeps the window alive until destroyed
  bool closed_ = false;
  bool shown_ = false;
  bool always_on_top_ = false;
  bool fullscreen_ = false;
  CefRect saved_bounds_;  // bounds before an emulated fullscreen
  GdkWindowState state_ = static_cast<GdkWindowState>(0);

  IMPLEMENT_REFCOUNTING(WindowImpl);
};

// A top-level window for a popup whose delegate made none.
CefRefPtr<CefWindow> CreateDefaultPopupWindow(
    CefRefPtr<BrowserViewImpl> popup_view);

// Pixbuf of an image at its largest scale; new reference or null.
GdkPixbuf* ImageToPixbuf(CefRefPtr<CefImage> image);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_VIEWS_IMPL_H_
