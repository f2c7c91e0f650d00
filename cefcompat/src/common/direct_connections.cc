// See direct_connections.h.

#include "src/common/direct_connections.h"

#include <gio/gio.h>

namespace {

// A proxy resolver that answers "direct://" for every address.
struct CefCompatDirectResolver {
  GObject parent;
};
struct CefCompatDirectResolverClass {
  GObjectClass parent_class;
};

void cef_compat_direct_resolver_iface_init(GProxyResolverInterface* iface);

G_DEFINE_TYPE_WITH_CODE(
    CefCompatDirectResolver,
    cef_compat_direct_resolver,
    G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(G_TYPE_PROXY_RESOLVER,
                          cef_compat_direct_resolver_iface_init))

void cef_compat_direct_resolver_init(CefCompatDirectResolver*) {}
void cef_compat_direct_resolver_class_init(CefCompatDirectResolverClass*) {}

gchar** Direct() {
  gchar** proxies = g_new0(gchar*, 2);
  proxies[0] = g_strdup("direct://");
  return proxies;
}

gboolean IsSupported(GProxyResolver*) {
  return TRUE;
}

gchar** Lookup(GProxyResolver*, const gchar*, GCancellable*, GError**) {
  return Direct();
}

void LookupAsync(GProxyResolver* resolver,
                 const gchar*,
                 GCancellable* cancellable,
                 GAsyncReadyCallback callback,
                 gpointer user_data) {
  GTask* task = g_task_new(resolver, cancellable, callback, user_data);
  g_task_return_pointer(task, Direct(), (GDestroyNotify)g_strfreev);
  g_object_unref(task);
}

gchar** LookupFinish(GProxyResolver*, GAsyncResult* result, GError** error) {
  return static_cast<gchar**>(g_task_propagate_pointer(G_TASK(result), error));
}

void cef_compat_direct_resolver_iface_init(GProxyResolverInterface* iface) {
  iface->is_supported = IsSupported;
  iface->lookup = Lookup;
  iface->lookup_async = LookupAsync;
  iface->lookup_finish = LookupFinish;
}

}  // namespace

namespace cefcompat {

void UseDirectConnections() {
  // GIO takes the supported resolver of highest priority at its extension
  // point, unless GIO_USE_PROXY_RESOLVER names one. Above the priority of
  // every resolver GIO's modules offer, this one is taken. No variable is
  // set: another thread may be reading the environment, and the processes
  // started later pick their own resolver.
  GIOExtensionPoint* point =
      g_io_extension_point_register(G_PROXY_RESOLVER_EXTENSION_POINT_NAME);
  g_io_extension_point_set_required_type(point, G_TYPE_PROXY_RESOLVER);
  if (!g_io_extension_point_get_extension_by_name(point, "cefcompat-direct")) {
    g_io_extension_point_implement(G_PROXY_RESOLVER_EXTENSION_POINT_NAME,
                                   cef_compat_direct_resolver_get_type(),
                                   "cefcompat-direct", 1000);
  }
  // Chosen now, once for the process.
  g_proxy_resolver_get_default();
}

}  // namespace cefcompat
