// Windows over GTK: a GtkWindow that holds one browser view's web view.

#include "src/browser/window_impl.h"

#include <gdk/gdkx.h>

#include <algorithm>

#include "include/wrapper/cef_helpers.h"
#include "src/browser/browser_globals.h"
#include "src/browser/browser_view_impl.h"
#include "src/browser/display_impl.h"
#include "src/browser/image_impl.h"
#include "src/browser/x_window.h"

namespace cefcompat {

namespace {

// Presents a GtkWindow as a CefWindow. CreateTopLevelWindow makes the object and gives it to the
// delegate, whose calls then add the browser view and show the window. GTK signals reach the
// static handlers, which record state and pass events on to the delegate. The object keeps itself
// alive through |self_ref_| until the widget's "destroy" signal; OnDestroy then sets |closed_|,
// after which calls such as SetSize or Show do nothing. Fullscreen goes through the window manager
// where it can, and is otherwise done here by moving and resizing.
GdkRectangle MonitorArea(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  GdkMonitor* monitor =
      gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                 : gdk_display_get_primary_monitor(display);
  if (!monitor) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  GdkRectangle area = {0, 0, 0, 0};
  if (monitor) {
    gdk_monitor_get_workarea(monitor, &area);
  }
  return area;
}

}  // namespace

WindowImpl::WindowImpl(CefRefPtr<CefWindowDelegate> delegate)
    : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), delegate_(delegate) {
  // Must come before the delegate calls below: they pass |this| as a counted pointer, and
  // releasing the last one would delete the object while it is being built.
  self_ref_ = this;
  // The handlers get a bare |this|, which stays valid because |self_ref_| lasts until "destroy".
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(OnStateEvent),
                   this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(OnMapEvent), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(OnActiveChanged),
                   this);
  if (delegate_) {
    gtk_window_set_resizable(GTK_WINDOW(window_), delegate_->CanResize(this));
    gtk_window_set_decorated(GTK_WINDOW(window_),
                             !delegate_->IsFrameless(this));
  }
  // No child exists yet, so this is the delegate's preferred size or 800 by 600.
  CefSize size = GetPreferredSize();
  gtk_window_set_default_size(GTK_WINDOW(window_), size.width, size.height);
  if (delegate_) {
    CefRect bounds = delegate_->GetInitialBounds(this);
    // Bounds from the delegate override the preferred size; empty ones leave both the size above
    // and the placement as they are.
    if (!bounds.IsEmpty()) {
      gtk_window_set_default_size(GTK_WINDOW(window_), bounds.width,
                                  bounds.height);
      gtk_window_move(GTK_WINDOW(window_), bounds.x, bounds.y);
    }
  }
}

WindowImpl::~WindowImpl() = default;

// Handles a close asked for from outside, such as the title bar button. Returning FALSE lets GTK
// destroy the widget, which leads to OnDestroy. Close takes the same steps itself, since
// gtk_widget_destroy sends no "delete-event".
gboolean WindowImpl::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  WindowImpl* window = static_cast<WindowImpl*>(self);
  CefRefPtr<WindowImpl> keep(window);
  if (window->delegate_ && !window->delegate_->CanClose(window)) {
    return TRUE;  // the delegate keeps the window open for now
  }
  if (window->delegate_) {
    window->delegate_->OnWindowClosing(window);
  }
  return FALSE;
}

void WindowImpl::OnDestroy(GtkWidget*, gpointer self) {
  WindowImpl* window = static_cast<WindowImpl*>(self);
  CefRefPtr<WindowImpl> keep(window);
  // Set before any callback, so that calls the delegate makes back into this window leave the
  // dying widget alone.
  window->closed_ = true;
  std::vector<CefRefPtr<CefView>> children;
  // Swapped out so that callbacks see an empty list and cannot disturb the loop.
  children.swap(window->children_);
  for (auto& child : children) {
    CefRefPtr<CefBrowserView> view = child->AsBrowserView();
    if (view) {
      BrowserViewImpl* impl = static_cast<BrowserViewImpl*>(view.get());
      if (impl->browser_impl()) {
        // The browser goes while its view still knows the window; the link is cut afterwards.
        impl->browser_impl()->Destroy();
      }
      impl->set_window(nullptr);
    }
  }
  if (window->delegate_) {
    window->delegate_->OnWindowDestroyed(window);
  }
  window->delegate_ = nullptr;
  // Ends the window's hold on itself. If no one else refers to it, the object dies when |keep|
  // leaves scope, not in the middle of this method.
  window->self_ref_ = nullptr;
}

gboolean WindowImpl::OnMapEvent(GtkWidget* widget, GdkEvent*, gpointer) {
  // Without a window manager nobody hands a new window the keyboard focus:
  // take it when the window maps, as Chromium's X11 windows do when shown
  // active. GDK then sets the X input focus itself.
  GdkScreen* screen = gtk_widget_get_screen(widget);
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window && GDK_IS_X11_SCREEN(screen) &&
      !gdk_x11_screen_supports_net_wm_hint(
          screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"))) {
    gdk_window_focus(window, GDK_CURRENT_TIME);
  }
  return FALSE;
}

// Keeps the state that IsMaximized and IsMinimized read. A change of the fullscreen bit is the end
// of a transition, hence the true; SetFullscreen reported its start with false. Other changes,
// such as maximizing, do not reach the delegate.
gboolean WindowImpl::OnStateEvent(GtkWidget*,
                                  GdkEventWindowState* event,
                                  gpointer self) {
  WindowImpl* window = static_cast<WindowImpl*>(self);
  window->state_ = event->new_window_state;
  if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) &&
      window->delegate_) {
    window->delegate_->OnWindowFullscreenTransition(window, true);
  }
  return FALSE;
}

// Reports moves as well as resizes.
gboolean WindowImpl::OnConfigure(GtkWidget*,
                                 GdkEventConfigure* event,
                                 gpointer self) {
  WindowImpl* window = static_cast<WindowImpl*>(self);
  if (window->delegate_) {
    window->delegate_->OnWindowBoundsChanged(
        window, CefRect(event->x, event->y, event->width, event->height));
  }
  return FALSE;
}

void WindowImpl::OnActiveChanged(GObject*, GParamSpec*, gpointer self) {
  WindowImpl* window = static_cast<WindowImpl*>(self);
  if (window->delegate_) {
    // The notification carries no value, so the active state is read back from GTK.
    window->delegate_->OnWindowActivationChanged(
        window, gtk_window_is_active(GTK_WINDOW(window->window_)));
  }
}

// Position and size are applied separately: bounds of 10, 20, 0, 0 move the window to 10, 20 and
// keep its size, because SetSize ignores empty sizes.
void WindowImpl::SetBounds(const CefRect& bounds) {
  CEF_REQUIRE_UI_THREAD();
  SetPosition(CefPoint(bounds.x, bounds.y));
  SetSize(CefSize(bounds.width, bounds.height));
}

CefRect WindowImpl::GetBounds() {
  CEF_REQUIRE_UI_THREAD();
  CefPoint p = GetPosition();
  CefSize s = GetSize();
  return CefRect(p.x, p.y, s.width, s.height);
}

CefRect WindowImpl::GetBoundsInScreen() {
  CEF_REQUIRE_UI_THREAD();
  // A top-level window's position is already in screen coordinates.
  return GetBounds();
}

void WindowImpl::SetSize(const CefSize& size) {
  CEF_REQUIRE_UI_THREAD();
  // gtk_window_resize accepts positive sizes only.
  if (closed_ || size.width <= 0 || size.height <= 0) {
    return;
  }
  gtk_window_resize(GTK_WINDOW(window_), size.width, size.height);
}

CefSize WindowImpl::GetSize() {
  CEF_REQUIRE_UI_THREAD();
  int w = 0;
  int h = 0;
  if (!closed_) {
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  }
  return CefSize(w, h);
}

void WindowImpl::SetPosition(const CefPoint& position) {
  CEF_REQUIRE_UI_THREAD();
  if (!closed_) {
    gtk_window_move(GTK_WINDOW(window_), position.x, position.y);
  }
}

CefPoint WindowImpl::GetPosition() {
  CEF_REQUIRE_UI_THREAD();
  int x = 0;
  int y = 0;
  if (!closed_) {
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  }
  return CefPoint(x, y);
}

// The delegate's size comes first, then the first child with a non-empty one, then 800 by 600. It
// touches no widget, so it needs no check for a closed window.
CefSize WindowImpl::GetPreferredSize() {
  CEF_REQUIRE_UI_THREAD();
  if (delegate_) {
    CefSize size = delegate_->GetPreferredSize(this);
    if (!size.IsEmpty()) {
      return size;
    }
  }
  for (auto& child : children_) {
    CefSize size = child->GetPreferredSize();
    if (!size.IsEmpty()) {
      return size;
    }
  }
  return CefSize(800, 600);
}

void WindowImpl::AddChildView(CefRefPtr<CefView> view) {
  CEF_REQUIRE_UI_THREAD();
  AddChildViewAt(view, static_cast<int>(children_.size()));
}

// |index| has no effect, as the window holds one child at a time. Null views and views that are
// not browser views are ignored.
void WindowImpl::AddChildViewAt(CefRefPtr<CefView> view, int index) {
  CEF_REQUIRE_UI_THREAD();
  if (!view || closed_) {
    return;
  }
  CefRefPtr<CefBrowserView> browser_view = view->AsBrowserView();
  if (!browser_view) {
    return;
  }
  // A window shows one view filling it, as CEF's default fill layout does.
  if (!children_.empty()) {
    NOTIMPLEMENTED();  // more than one child view: the new one replaces it
    // The old child must leave first: a GtkWindow can contain just one widget.
    RemoveAllChildViews();
  }
  BrowserViewImpl* impl = static_cast<BrowserViewImpl*>(browser_view.get());
  children_.push_back(view);
  impl->set_window(this);
  GtkWidget* widget = GTK_WIDGET(impl->browser_impl()->web_view());
  gtk_container_add(GTK_CONTAINER(window_), widget);
  // Shows the web view within its parent; it appears on screen once the window itself is shown.
  gtk_widget_show(widget);
}

// Finds the child by pointer. A view that is not in this window, null included, is ignored.
void WindowImpl::RemoveChildView(CefRefPtr<CefView> view) {
  CEF_REQUIRE_UI_THREAD();
  auto it = std::find_if(
      children_.begin(), children_.end(),
      [&](const CefRefPtr<CefView>& v) { return v.get() == view.get(); });
  if (it == children_.end()) {
    return;
  }
  CefRefPtr<CefBrowserView> browser_view = view->AsBrowserView();
  if (browser_view) {
    BrowserViewImpl* impl = static_cast<BrowserViewImpl*>(browser_view.get());
    gtk_container_remove(GTK_CONTAINER(window_),
                         GTK_WIDGET(impl->browser_impl()->web_view()));
    impl->set_window(nullptr);
  }
  children_.erase(it);
}

void WindowImpl::RemoveAllChildViews() {
  CEF_REQUIRE_UI_THREAD();
  while (!children_.empty()) {
    // The argument is a copy of the reference, so the view outlives its removal from the list. The
    // loop ends because each call erases the child it is given.
    RemoveChildView(children_.back());
  }
}

CefRefPtr<CefView> WindowImpl::GetChildViewAt(int index) {
  CEF_REQUIRE_UI_THREAD();
  if (index < 0 || static_cast<size_t>(index) >= children_.size()) {
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

CefRefPtr<CefView> WindowImpl::GetViewForID(int id) {
  CEF_REQUIRE_UI_THREAD();
  // The window's own id is tried first, then the children in order. With ids left at 0, a search
  // for 0 therefore gives the window.
  if (id == GetID()) {
    return this;
  }
  for (auto& child : children_) {
    if (CefRefPtr<CefView> found = child->GetViewForID(id)) {
      return found;
    }
  }
  return nullptr;
}

void WindowImpl::Show() {
  CEF_REQUIRE_UI_THREAD();
  if (closed_) {
    return;
  }
  // The delegate's initial state is asked for once, at the first Show. The flag is set before the
  // call, so that a Show from within it does not ask again.
  if (!shown_ && delegate_) {
    shown_ = true;
    switch (delegate_->GetInitialShowState(this)) {
      case CEF_SHOW_STATE_MAXIMIZED:
        // GTK remembers these requests for a window not yet on screen and applies them when it is
        // shown.
        gtk_window_maximize(GTK_WINDOW(window_));
        break;
      case CEF_SHOW_STATE_MINIMIZED:
        gtk_window_iconify(GTK_WINDOW(window_));
        break;
      case CEF_SHOW_STATE_FULLSCREEN:
        gtk_window_fullscreen(GTK_WINDOW(window_));
        break;
      case CEF_SHOW_STATE_HIDDEN:
        // The first Show leaves a hidden window hidden; the next one skips this switch and shows
        // it.
        return;
      default:
        break;
    }
  }
  gtk_widget_show_all(window_);
}

void WindowImpl::Hide() {
  CEF_REQUIRE_UI_THREAD();
  if (!closed_) {
    gtk_widget_hide(window_);
  }
}

// Centres in the monitor's work area, which leaves out panels. With an area of 1920 by 1040 at 0,
// 40 and a size of 800 by 600, the window goes to x = 1120 / 2 = 560 and y = 40 + 440 / 2 = 260.
void WindowImpl::CenterWindow(const CefSize& size) {
  CEF_REQUIRE_UI_THREAD();
  if (closed_) {
    return;
  }
  SetSize(size);
  GdkRectangle area = MonitorArea(window_);
  // The requested size is preferred, as the resize may not have taken effect yet.
  int w = size.width > 0 ? size.width : GetSize().width;
  int h = size.height > 0 ? size.height : GetSize().height;
  gtk_window_move(GTK_WINDOW(window_), area.x + (area.width - w) / 2,
                  area.y + (area.height - h) / 2);
}

void WindowImpl::Close() {
  CEF_REQUIRE_UI_THREAD();
  if (closed_) {
    return;
  }
  // Destroying the widget runs OnDestroy, which drops |self_ref_|; this reference keeps the object
  // valid until Close returns.
  CefRefPtr<WindowImpl> keep(this);
  if (delegate_ && !delegate_->CanClose(this)) {
    return;
  }
  if (delegate_) {
    delegate_->OnWindowClosing(this);
  }
  gtk_widget_destroy(window_);
}

void WindowImpl::Activate() {
  CEF_REQUIRE_UI_THREAD();
  if (!closed_) {
    gtk_window_present(GTK_WINDOW(window_));
  }
}

void WindowImpl::Deactivate() {
  CEF_REQUIRE_UI_THREAD();
  NOTIMPLEMENTED();
}

bool WindowImpl::IsActive() {
  CEF_REQUIRE_UI_THREAD();
  return !closed_ && gtk_window_is_active(GTK_WINDOW(window_));
}

void WindowImpl::BringToTop() {
  CEF_REQUIRE_UI_THREAD();
  // There is nothing to raise before the window is realized.
  if (!closed_ && gtk_widget_get_window(window_)) {
    gdk_window_raise(gtk_widget_get_window(window_));
  }
}

void WindowImpl::SetAlwaysOnTop(bool on_top) {
  CEF_REQUIRE_UI_THREAD();
  always_on_top_ = on_top;
  if (!closed_) {
    // A request that the window manager carries out.
    gtk_window_set_keep_above(GTK_WINDOW(window_), on_top);
  }
}

void WindowImpl::Maximize() {
  CEF_REQUIRE_UI_THREAD();
  if (!closed_) {
    gtk_window_maximize(GTK_WINDOW(window_));
  }
}

void WindowImpl::Minimize() {
  CEF_REQUIRE_UI_THREAD();
  if (!closed_) {
    gtk_window_iconify(GTK_WINDOW(window_));
  }
}

void WindowImpl::Restore() {
  CEF_REQUIRE_UI_THREAD();
  if (closed_) {
    return;
  }
  gtk_window_deiconify(GTK_WINDOW(window_));
  gtk_window_unmaximize(GTK_WINDOW(window_));
  gtk_window_unfullscreen(GTK_WINDOW(window_));
}

// |fullscreen_| holds what was last asked for, so asking twice does nothing. It changes before the
// delegate and the pages are called, so that a nested call with the same value returns at once.
void WindowImpl::SetFullscreen(bool fullscreen) {
  CEF_REQUIRE_UI_THREAD();
  if (closed_ || fullscreen == fullscreen_) {
    return;
  }
  fullscreen_ = fullscreen;
  if (!fullscreen) {
    // A fullscreen element of a page leaves with the window, so that the
    // page and the window never disagree.
    for (auto& child : children_) {
      CefRefPtr<CefBrowserView> view = child->AsBrowserView();
      CefRefPtr<CefBrowser> browser = view ? view->GetBrowser() : nullptr;
      if (browser && browser->GetHost()->IsFullscreen()) {
        browser->GetHost()->ExitFullscreen(true);
      }
    }
  }
  if (delegate_) {
    // False marks the start of the transition, true its end.
    delegate_->OnWindowFullscreenTransition(this, false);
  }
  GdkScreen* screen = gtk_widget_get_screen(window_);
  bool wm_fullscreen =
      GDK_IS_X11_SCREEN(screen) &&
      gdk_x11_screen_supports_net_wm_hint(
          screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
  if (wm_fullscreen) {
    if (fullscreen) {
      gtk_window_fullscreen(GTK_WINDOW(window_));
    } else {
      gtk_window_unfullscreen(GTK_WINDOW(window_));
    }
    // The end is reported by OnStateEvent once the window's state has changed.
    return;
  }
  // No window manager that does fullscreen (a bare X server): cover the
  // monitor ourselves and restore the earlier bounds afterwards.
  if (fullscreen) {
    // Taken before the decorations go and the window moves, as SetBounds restores it on the way
    // back.
    saved_bounds_ = GetBounds();
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    GdkMonitor* monitor =
        gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                   : gdk_display_get_primary_monitor(display);
    GdkRectangle area = {0, 0, 0, 0};
    if (monitor) {
      // The whole monitor, panels included, unlike the work area used for centring.
      gdk_monitor_get_geometry(monitor, &area);
    }
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_move(GTK_WINDOW(window_), area.x, area.y);
    gtk_window_resize(GTK_WINDOW(window_), area.width, area.height);
  } else {
    // Decorations return unless the delegate wants a frameless window, the same choice as in the
    // constructor.
    gtk_window_set_decorated(GTK_WINDOW(window_),
                             !delegate_ || !delegate_->IsFrameless(this));
    SetBounds(saved_bounds_);
  }
  // The window manager had no part in this, so the end of the transition is reported here.
  if (delegate_) {
    delegate_->OnWindowFullscreenTransition(this, true);
  }
}

bool WindowImpl::IsMaximized() {
  CEF_REQUIRE_UI_THREAD();
  // As of the last state event, so a request just made may not show yet.
  return state_ & GDK_WINDOW_STATE_MAXIMIZED;
}

bool WindowImpl::IsMinimized() {
  CEF_REQUIRE_UI_THREAD();
  return state_ & GDK_WINDOW_STATE_ICONIFIED;
}

bool WindowImpl::IsFullscreen() {
  CEF_REQUIRE_UI_THREAD();
  // Our own flag rather than |state_|, since the path without a window manager never asks GTK for
  // fullscreen.
  return fullscreen_;
}

CefRefPtr<CefView> WindowImpl::GetFocusedView() {
  CEF_REQUIRE_UI_THREAD();
  for (auto& child : children_) {
    if (child->HasFocus()) {
      return child;
    }
  }
  return nullptr;
}

void WindowImpl::SetTitle(const CefString& title) {
  CEF_REQUIRE_UI_THREAD();
  if (!closed_) {
    gtk_window_set_title(GTK_WINDOW(window_), title.ToString().c_str());
  }
}

CefString WindowImpl::GetTitle() {
  CEF_REQUIRE_UI_THREAD();
  const gchar* title =
      closed_ ? nullptr : gtk_window_get_title(GTK_WINDOW(window_));
  // A window without a title, or a closed one, gives an empty string.
  return std::string(title ? title : "");
}

void WindowImpl::SetWindowIcon(CefRefPtr<CefImage> image) {
  CEF_REQUIRE_UI_THREAD();
  // Both images are kept because UpdateIcons rebuilds the whole list when either changes.
  window_icon_ = image;
  UpdateIcons();
}

void WindowImpl::SetWindowAppIcon(CefRefPtr<CefImage> image) {
  CEF_REQUIRE_UI_THREAD();
  app_icon_ = image;
  UpdateIcons();
}

void WindowImpl::UpdateIcons() {
  if (closed_) {
    return;
  }
  GList* list = nullptr;
  for (CefRefPtr<CefImage> image : {window_icon_, app_icon_}) {
    GdkPixbuf* pixbuf = ImageToPixbuf(image);
    // An image that gives no pixbuf is skipped, so the list may hold two icons, one or none.
    if (pixbuf) {
      list = g_list_append(list, pixbuf);
    }
  }
  gtk_window_set_icon_list(GTK_WINDOW(window_), list);
  // GTK has taken its own references by now, so the list and ours are released.
  g_list_free_full(list, g_object_unref);
}

CefRect WindowImpl::GetClientAreaBoundsInScreen() {
  CEF_REQUIRE_UI_THREAD();
  if (closed_ || !gtk_widget_get_window(window_)) {
    return GetBounds();
  }
  int x = 0;
  int y = 0;
  // The origin of the content itself, whereas GetPosition may count the window manager's frame.
  // Before the window is realized there is no origin, hence the fallback above.
  gdk_window_get_origin(gtk_widget_get_window(window_), &x, &y);
  CefSize size = GetSize();
  return CefRect(x, y, size.width, size.height);
}

CefRefPtr<CefDisplay> WindowImpl::GetDisplay() {
  CEF_REQUIRE_UI_THREAD();
  return closed_ ? nullptr : DisplayForWidget(window_);
}

CefWindowHandle WindowImpl::GetWindowHandle() {
  CEF_REQUIRE_UI_THREAD();
  return closed_ ? 0 : XWindowOf(window_);
}

cef_runtime_style_t WindowImpl::GetRuntimeStyle() {
  CEF_REQUIRE_UI_THREAD();
  cef_runtime_style_t style = delegate_ ? delegate_->GetWindowRuntimeStyle()
                                        : CEF_RUNTIME_STYLE_DEFAULT;
  // Default is resolved to Alloy; a style the delegate names is returned as it is.
  return style == CEF_RUNTIME_STYLE_DEFAULT ? CEF_RUNTIME_STYLE_ALLOY : style;
}

}  // namespace cefcompat

// static
CefRefPtr<CefWindow> CefWindow::CreateTopLevelWindow(
    CefRefPtr<CefWindowDelegate> delegate) {
  CEF_REQUIRE_UI_THREAD();
  if (!cefcompat::Globals().initialized) {
    return nullptr;
  }
  // The window also refers to itself, so it stays open even if the caller drops the result. The
  // local reference keeps the object valid should the delegate close the window in
  // OnWindowCreated.
  CefRefPtr<cefcompat::WindowImpl> window = new cefcompat::WindowImpl(delegate);
  if (delegate) {
    delegate->OnWindowCreated(window);
  }
  return window;
}
