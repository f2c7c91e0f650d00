// The CefView part that windows and browser views share: ids, focus,
// visibility and enabled state over their GTK widget. UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_VIEW_BASE_H_
#define CEFCOMPAT_SRC_BROWSER_VIEW_BASE_H_

#include <gtk/gtk.h>

#include "include/base/cef_logging.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_panel.h"
#include "include/views/cef_view.h"

namespace cefcompat {

// The view part shared by windows and browser views.
template <class Interface>
class ViewBase : public Interface {
 public:
  CefRefPtr<CefBrowserView> AsBrowserView() override { return nullptr; }
  CefRefPtr<CefPanel> AsPanel() override { return nullptr; }
  // Gives the type name alone; |include_children| changes nothing.
  CefString ToString(bool include_children) override {
    return this->GetTypeString();
  }
  bool IsValid() override { return true; }
  // Being attached is derived from GetWindow, so it needs no flag of its own.
  bool IsAttached() override { return this->GetWindow() != nullptr; }
  // Compares identity, not ids. The cast brings both sides to the CefView base, so that the same
  // object gives the same address.
  bool IsSame(CefRefPtr<CefView> that) override {
    return that.get() == static_cast<CefView*>(this);
  }
  int GetID() override { return id_; }
  void SetID(int id) override { id_ = id; }
  int GetGroupID() override { return group_id_; }
  void SetGroupID(int group_id) override { group_id_ = group_id; }
  CefRefPtr<CefView> GetParentView() override { return nullptr; }
  // Matches this view alone; WindowImpl overrides it to search its children too. Since ids start
  // at 0, asking for 0 finds a view whose id was never set.
  CefRefPtr<CefView> GetViewForID(int id) override {
    return id == id_ ? this : nullptr;
  }
  void SetInsets(const CefInsets& insets) override {
    NOTIMPLEMENTED();  // the one child view fills its window
  }
  CefInsets GetInsets() override { return CefInsets(); }
  // The this-> is needed because these methods come from the template parameter.
  void SizeToPreferredSize() override {
    this->SetSize(this->GetPreferredSize());
  }
  CefSize GetMinimumSize() override { return CefSize(); }
  CefSize GetMaximumSize() override { return CefSize(); }
  // |width| is ignored: the answer is the preferred height.
  int GetHeightForWidth(int width) override {
    NOTIMPLEMENTED();  // no layout depends on it here
    return this->GetPreferredSize().height;
  }
  // Queues the layout; GTK does it later, not within this call.
  void InvalidateLayout() override { gtk_widget_queue_resize(widget()); }
  void SetEnabled(bool enabled) override {
    gtk_widget_set_sensitive(widget(), enabled);
  }
  // Reads the widget's own flag, so it can be true inside a disabled parent.
  bool IsEnabled() override { return gtk_widget_get_sensitive(widget()); }
  void SetFocusable(bool focusable) override {
    gtk_widget_set_can_focus(widget(), focusable);
  }
  bool IsFocusable() override { return gtk_widget_get_can_focus(widget()); }
  bool IsAccessibilityFocusable() override { return IsFocusable(); }
  // True only while the widget has the global input focus, so not while another window has the
  // keyboard.
  bool HasFocus() override { return gtk_widget_has_focus(widget()); }
  void RequestFocus() override { gtk_widget_grab_focus(widget()); }
  // Stored for GetBackgroundColor; nothing here paints it.
  void SetBackgroundColor(cef_color_t color) override { background_ = color; }
  cef_color_t GetBackgroundColor() override { return background_; }
  void SetVisible(bool visible) override {
    gtk_widget_set_visible(widget(), visible);
  }
  // The widget's own flag, which can be true while its window is hidden; IsDrawn also needs the
  // widget to be mapped.
  bool IsVisible() override { return gtk_widget_get_visible(widget()); }
  bool IsDrawn() override { return gtk_widget_is_drawable(widget()); }

 protected:
  // The methods above pass this straight to GTK, so it must give a live widget whenever they are
  // called.
  virtual GtkWidget* widget() = 0;

 private:
  int id_ = 0;
  int group_id_ = 0;
  cef_color_t background_ = 0;
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_VIEW_BASE_H_
