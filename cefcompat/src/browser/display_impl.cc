// Displays over GDK's monitors. GDK's coordinates are already in DIPs (its
// application pixels), as CEF's display rectangles are.

#include "src/browser/display_impl.h"

#include "include/wrapper/cef_helpers.h"

namespace cefcompat {

namespace {

class DisplayImpl : public CefDisplay {
 public:
  DisplayImpl(GdkMonitor* monitor, int index)
      : monitor_(GDK_MONITOR(g_object_ref(monitor))), index_(index) {}
  ~DisplayImpl() override { g_object_unref(monitor_); }

  // The monitor's position in GDK's list when this object was made; it is not updated if monitors
  // are later added or removed, while the geometry and scale are read afresh on each call.
  int64_t GetID() override { return index_; }
  float GetDeviceScaleFactor() override {
    return static_cast<float>(gdk_monitor_get_scale_factor(monitor_));
  }
  CefRect GetBounds() override {
    GdkRectangle area = {0, 0, 0, 0};
    gdk_monitor_get_geometry(monitor_, &area);
    return CefRect(area.x, area.y, area.width, area.height);
  }
  CefRect GetWorkArea() override {
    GdkRectangle area = {0, 0, 0, 0};
    gdk_monitor_get_workarea(monitor_, &area);
    return CefRect(area.x, area.y, area.width, area.height);
  }
  int GetRotation() override {
    // GDK does not tell a monitor's rotation.
    NOTIMPLEMENTED();
    return 0;
  }

 private:
  GdkMonitor* monitor_;  // a reference of our own
  const int index_;

  IMPLEMENT_REFCOUNTING(DisplayImpl);
};

// Each call makes a new object, so compare displays by ID, not by pointer. A null monitor gives a
// null display, which both callers pass on.
CefRefPtr<CefDisplay> ForMonitor(GdkDisplay* display, GdkMonitor* monitor) {
  if (!monitor) {
    return nullptr;
  }
  const int count = gdk_display_get_n_monitors(display);
  int index = 0;
  // The list is searched for the monitor to get its index. If it is not there, the index ends up
  // equal to the count, such as 2 with two monitors.
  while (index < count && gdk_display_get_monitor(display, index) != monitor) {
    ++index;
  }
  return new DisplayImpl(monitor, index);
}

GdkMonitor* PrimaryMonitor(GdkDisplay* display) {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // The desktop may have no monitor marked as primary; the first one then stands in.
  return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

}  // namespace

CefRefPtr<CefDisplay> DisplayForWidget(GtkWidget* widget) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkWindow* window = gtk_widget_get_window(widget);
  // An unrealised widget has no GdkWindow to look up, so the lookup is skipped and the primary
  // monitor is used.
  GdkMonitor* monitor =
      window ? gdk_display_get_monitor_at_window(display, window) : nullptr;
  return ForMonitor(display, monitor ? monitor : PrimaryMonitor(display));
}

}  // namespace cefcompat

// static
CefRefPtr<CefDisplay> CefDisplay::GetPrimaryDisplay() {
  CEF_REQUIRE_UI_THREAD();
  GdkDisplay* display = gdk_display_get_default();
  // There is no default display until GTK has opened one.
  if (!display) {
    return nullptr;
  }
  return cefcompat::ForMonitor(display, cefcompat::PrimaryMonitor(display));
}
