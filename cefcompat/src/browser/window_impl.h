// CefWindow over a GtkWindow that shows one browser view. UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_WINDOW_IMPL_H_
#define CEFCOMPAT_SRC_BROWSER_WINDOW_IMPL_H_

#include <gtk/gtk.h>

#include <vector>

#include "include/views/cef_window.h"
#include "src/browser/view_base.h"

namespace cefcompat {

// Implements CEF's window interface on one GtkWindow, which widget() hands to the view base class.
// GTK events come in through static handlers that get the object as their last argument, and the
// simple getters answer from fields instead of asking GTK. The object can hold a reference to
// itself, so callers may drop theirs while the window exists. closed_ outlasts the window: whoever
// still holds a reference can go on asking IsClosed().
class WindowImpl : public ViewBase<CefWindow> {
 public:
  explicit WindowImpl(CefRefPtr<CefWindowDelegate> delegate);
  ~WindowImpl() override;

  // CefView methods:
  CefRefPtr<CefPanel> AsPanel() override { return this; }
  CefString GetTypeString() override { return "Window"; }
  CefRefPtr<CefViewDelegate> GetDelegate() override { return delegate_; }
  // Null once closed_ is set, whereas AsWindow() and AsPanel() go on returning the object.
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
  // GTK lays the window out itself.
  void Layout() override {}
  void AddChildView(CefRefPtr<CefView> view) override;
  void AddChildViewAt(CefRefPtr<CefView> view, int index) override;
  // Nothing to reorder: a window holds one child view.
  void ReorderChildView(CefRefPtr<CefView> view, int index) override {}
  void RemoveChildView(CefRefPtr<CefView> view) override;
  void RemoveAllChildViews() override;
  size_t GetChildViewCount() override { return children_.size(); }
  CefRefPtr<CefView> GetViewForID(int id) override;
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
  // The handlers are static because GTK calls plain C function pointers. |self| is a raw pointer
  // that holds no reference, so the object must live as long as the signals are connected. In the
  // gboolean handlers TRUE stops further handling; for a delete event that keeps GTK from
  // destroying the window.
  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent*, gpointer self);
  static void OnDestroy(GtkWidget* widget, gpointer self);
  static gboolean OnMapEvent(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnStateEvent(GtkWidget* widget,
                               GdkEventWindowState* event,
                               gpointer self);
  static gboolean OnConfigure(GtkWidget* widget,
                              GdkEventConfigure* event,
                              gpointer self);
  // A property-change handler is not given the new value; it has to be read from the object.
  static void OnActiveChanged(GObject*, GParamSpec*, gpointer self);
  void UpdateIcons();

  GtkWidget* window_;  // the GtkWindow; destroyed by GTK
  CefRefPtr<CefWindowDelegate> delegate_;
  std::vector<CefRefPtr<CefView>> children_;
  CefRefPtr<CefImage> window_icon_;
  CefRefPtr<CefImage> app_icon_;
  // While this is set the reference count cannot reach zero. Clearing it may delete the object, so
  // no member may be touched afterwards unless another reference is held.
  CefRefPtr<CefWindow> self_ref_;  // keeps the window alive until destroyed
  bool closed_ = false;
  bool shown_ = false;
  bool always_on_top_ = false;
  // An emulated fullscreen is not a GDK window state, so state_ alone cannot tell it.
  bool fullscreen_ = false;
  CefRect saved_bounds_;  // bounds before an emulated fullscreen
  // Bit mask of GDK flags; zero means none is set.
  GdkWindowState state_ = static_cast<GdkWindowState>(0);

  IMPLEMENT_REFCOUNTING(WindowImpl);
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_WINDOW_IMPL_H_
