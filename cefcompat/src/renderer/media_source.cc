// "cefcompatsrc": a GStreamer source for the custom schemes. Each piece it
// needs is asked of the browser process as a byte range of the URL, which
// the browser answers through the scheme's registered handler factory (the
// same lookup as any other request), so there is no second file lookup.
// create() runs on GStreamer's streaming thread; the messages go through
// the web process's main thread.

#include "src/renderer/media_source.h"

#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "include/base/cef_logging.h"
#include "src/common/value_codec.h"

namespace cefcompat {

namespace {

WebKitWebExtension* g_extension = nullptr;
std::vector<std::string> g_schemes;
gchar** g_protocols = nullptr;  // NULL-terminated copy of g_schemes

const guint64 kBlockSize = 256 * 1024;

// One range request in flight, shared by the streaming thread and the
// main-thread reply.
struct RangeFetch {
  std::mutex mutex;
  std::condition_variable cond;
  bool done = false;
  int status = 0;
  gint64 total = -1;
  std::vector<char> data;
  GCancellable* cancellable = g_cancellable_new();

  ~RangeFetch() { g_object_unref(cancellable); }
};

struct FetchStart {
  std::shared_ptr<RangeFetch> fetch;
  std::string url;
  gint64 offset;
  gint64 length;
};

void OnReply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<RangeFetch>> holder(
      static_cast<std::shared_ptr<RangeFetch>*>(data));
  RangeFetch* fetch = holder->get();
  WebKitUserMessage* reply =
      webkit_web_extension_send_message_to_context_finish(
          WEBKIT_WEB_EXTENSION(source), result, nullptr);
  std::lock_guard<std::mutex> lock(fetch->mutex);
  fetch->status = -1;
  if (reply) {
    GVariant* params = webkit_user_message_get_parameters(reply);
    if (params && g_variant_is_of_type(params, G_VARIANT_TYPE("(ixay)"))) {
      gint32 status = 0;
      gint64 total = 0;
      GVariant* bytes = nullptr;
      g_variant_get(params, "(ix@ay)", &status, &total, &bytes);
      gsize size = 0;
      const char* raw =
          static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
      fetch->data.assign(raw, raw + size);
      fetch->status = status;
      fetch->total = total;
      g_variant_unref(bytes);
    }
    g_object_unref(reply);
  }
  fetch->done = true;
  fetch->cond.notify_all();
}

gboolean SendFetch(gpointer data) {
  std::unique_ptr<FetchStart> start(static_cast<FetchStart*>(data));
  WebKitUserMessage* message = webkit_user_message_new(
      kMediaRequestName,
      g_variant_new("(sxx)", start->url.c_str(), start->offset, start->length));
  webkit_web_extension_send_message_to_context(
      g_extension, message, start->fetch->cancellable, OnReply,
      new std::shared_ptr<RangeFetch>(start->fetch));
  return G_SOURCE_REMOVE;
}

}  // namespace

}  // namespace cefcompat

// --- The element -------------------------------------------------------------

struct CefCompatSrc {
  GstBaseSrc parent;
  gchar* uri;
  guint64 size;  // total bytes, G_MAXUINT64 while unknown
  std::mutex* mutex;
  std::shared_ptr<cefcompat::RangeFetch>* current;  // fetch in flight
  bool flushing;
};

struct CefCompatSrcClass {
  GstBaseSrcClass parent_class;
};

static void cef_compat_src_uri_handler_init(gpointer iface, gpointer data);

G_DEFINE_TYPE_WITH_CODE(CefCompatSrc,
                        cef_compat_src,
                        GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER,
                                              cef_compat_src_uri_handler_init))

enum { PROP_0, PROP_LOCATION };

static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src",
                            GST_PAD_SRC,
                            GST_PAD_ALWAYS,
                            GST_STATIC_CAPS_ANY);

namespace cefcompat {
namespace {

// Asks for [offset, offset + length). Returns false when flushing or when
// the request failed.
bool FetchRange(CefCompatSrc* src,
                guint64 offset,
                guint64 length,
                std::shared_ptr<RangeFetch>* out) {
  auto fetch = std::make_shared<RangeFetch>();
  {
    std::lock_guard<std::mutex> lock(*src->mutex);
    if (src->flushing) {
      return false;
    }
    *src->current = fetch;
  }
  FetchStart* start =
      new FetchStart{fetch, src->uri, static_cast<gint64>(offset),
                     static_cast<gint64>(length)};
  if (g_main_context_is_owner(g_main_context_default())) {
    // Called on the main thread (state changes happen there): the reply
    // arrives through this thread's loop, so run it while waiting.
    SendFetch(start);
    while (true) {
      {
        std::lock_guard<std::mutex> lock(fetch->mutex);
        if (fetch->done) {
          break;
        }
      }
      g_main_context_iteration(nullptr, TRUE);
    }
  } else {
    g_main_context_invoke(nullptr, SendFetch, start);
  }
  {
    std::unique_lock<std::mutex> lock(fetch->mutex);
    while (!fetch->done) {
      // The element's unlock() cancels the fetch, which completes it.
      fetch->cond.wait(lock);
    }
  }
  {
    std::lock_guard<std::mutex> lock(*src->mutex);
    src->current->reset();
    if (src->flushing) {
      return false;
    }
  }
  *out = fetch;
  return fetch->status == 200 || fetch->status == 206;
}

}  // namespace
}  // namespace cefcompat

static void cef_compat_src_set_property(GObject* object,
                                        guint id,
                                        const GValue* value,
                                        GParamSpec* pspec) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(object);
  if (id == PROP_LOCATION) {
    g_free(src->uri);
    src->uri = g_value_dup_string(value);
  } else {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

static void cef_compat_src_get_property(GObject* object,
                                        guint id,
                                        GValue* value,
                                        GParamSpec* pspec) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(object);
  if (id == PROP_LOCATION) {
    g_value_set_string(value, src->uri);
  } else {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

static void cef_compat_src_finalize(GObject* object) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(object);
  g_free(src->uri);
  delete src->current;
  delete src->mutex;
  G_OBJECT_CLASS(cef_compat_src_parent_class)->finalize(object);
}

static gboolean cef_compat_src_start(GstBaseSrc* base) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(base);
  if (!src->uri) {
    GST_ELEMENT_ERROR(src, RESOURCE, NOT_FOUND, ("No URI"), (nullptr));
    return FALSE;
  }
  // The first byte tells the total size (Content-Range) and that the URL
  // can be served.
  std::shared_ptr<cefcompat::RangeFetch> fetch;
  if (!cefcompat::FetchRange(src, 0, 1, &fetch) || fetch->total < 0) {
    GST_ELEMENT_ERROR(src, RESOURCE, NOT_FOUND, ("Cannot open %s", src->uri),
                      (nullptr));
    return FALSE;
  }
  src->size = static_cast<guint64>(fetch->total);
  return TRUE;
}

static gboolean cef_compat_src_stop(GstBaseSrc*) {
  return TRUE;
}

static gboolean cef_compat_src_get_size(GstBaseSrc* base, guint64* size) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(base);
  if (src->size == G_MAXUINT64) {
    return FALSE;
  }
  *size = src->size;
  return TRUE;
}

static gboolean cef_compat_src_is_seekable(GstBaseSrc*) {
  return TRUE;
}

static GstFlowReturn cef_compat_src_create(GstBaseSrc* base,
                                           guint64 offset,
                                           guint length,
                                           GstBuffer** buffer) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(base);
  if (offset >= src->size) {
    return GST_FLOW_EOS;
  }
  guint64 want =
      std::min<guint64>(std::max<guint64>(length, 1), src->size - offset);
  std::shared_ptr<cefcompat::RangeFetch> fetch;
  if (!cefcompat::FetchRange(src, offset, want, &fetch)) {
    std::lock_guard<std::mutex> lock(*src->mutex);
    if (src->flushing) {
      return GST_FLOW_FLUSHING;
    }
    GST_ELEMENT_ERROR(src, RESOURCE, READ, ("Read failed"), (nullptr));
    return GST_FLOW_ERROR;
  }
  if (fetch->data.empty()) {
    return GST_FLOW_EOS;
  }
  GstBuffer* out =
      gst_buffer_new_allocate(nullptr, fetch->data.size(), nullptr);
  gst_buffer_fill(out, 0, fetch->data.data(), fetch->data.size());
  GST_BUFFER_OFFSET(out) = offset;
  GST_BUFFER_OFFSET_END(out) = offset + fetch->data.size();
  *buffer = out;
  return GST_FLOW_OK;
}

static gboolean cef_compat_src_unlock(GstBaseSrc* base) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(base);
  std::shared_ptr<cefcompat::RangeFetch> current;
  {
    std::lock_guard<std::mutex> lock(*src->mutex);
    src->flushing = true;
    current = *src->current;
  }
  if (current) {
    // Wakes the waiting thread; the reply callback still runs later.
    std::lock_guard<std::mutex> lock(current->mutex);
    current->done = true;
    current->cond.notify_all();
  }
  return TRUE;
}

static gboolean cef_compat_src_unlock_stop(GstBaseSrc* base) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(base);
  std::lock_guard<std::mutex> lock(*src->mutex);
  src->flushing = false;
  return TRUE;
}

static void cef_compat_src_class_init(CefCompatSrcClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->set_property = cef_compat_src_set_property;
  object_class->get_property = cef_compat_src_get_property;
  object_class->finalize = cef_compat_src_finalize;
  g_object_class_install_property(
      object_class, PROP_LOCATION,
      g_param_spec_string("location", "Location", "URI to read", nullptr,
                          static_cast<GParamFlags>(G_PARAM_READWRITE |
                                                   G_PARAM_STATIC_STRINGS)));
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(
      element_class, "cefcompat scheme source", "Source/Network",
      "Reads custom-scheme URLs through the browser process", "cefcompat");
  GstBaseSrcClass* base_class = GST_BASE_SRC_CLASS(klass);
  base_class->start = cef_compat_src_start;
  base_class->stop = cef_compat_src_stop;
  base_class->get_size = cef_compat_src_get_size;
  base_class->is_seekable = cef_compat_src_is_seekable;
  base_class->create = cef_compat_src_create;
  base_class->unlock = cef_compat_src_unlock;
  base_class->unlock_stop = cef_compat_src_unlock_stop;
}

static void cef_compat_src_init(CefCompatSrc* src) {
  src->uri = nullptr;
  src->size = G_MAXUINT64;
  src->mutex = new std::mutex();
  src->current = new std::shared_ptr<cefcompat::RangeFetch>();
  src->flushing = false;
  gst_base_src_set_format(GST_BASE_SRC(src), GST_FORMAT_BYTES);
  gst_base_src_set_blocksize(GST_BASE_SRC(src), cefcompat::kBlockSize);
}

static GstURIType cef_compat_src_uri_get_type(GType) {
  return GST_URI_SRC;
}

static const gchar* const* cef_compat_src_uri_get_protocols(GType) {
  return cefcompat::g_protocols;
}

static gchar* cef_compat_src_uri_get_uri(GstURIHandler* handler) {
  return g_strdup(reinterpret_cast<CefCompatSrc*>(handler)->uri);
}

static gboolean cef_compat_src_uri_set_uri(GstURIHandler* handler,
                                           const gchar* uri,
                                           GError**) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(handler);
  g_free(src->uri);
  src->uri = g_strdup(uri);
  return TRUE;
}

static void cef_compat_src_uri_handler_init(gpointer iface, gpointer) {
  GstURIHandlerInterface* uri_iface =
      static_cast<GstURIHandlerInterface*>(iface);
  uri_iface->get_type = cef_compat_src_uri_get_type;
  uri_iface->get_protocols = cef_compat_src_uri_get_protocols;
  uri_iface->get_uri = cef_compat_src_uri_get_uri;
  uri_iface->set_uri = cef_compat_src_uri_set_uri;
}

static gboolean cef_compat_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "cefcompatsrc", GST_RANK_PRIMARY + 100,
                              cef_compat_src_get_type());
}

namespace cefcompat {

namespace {

std::atomic<bool> g_registered{false};
std::mutex g_register_mutex;
thread_local bool t_registering = false;

// GLib calls this after any class gets an interface vtable. GStreamer is
// left for WebKit to start (with its own options) when a page first needs
// media; the first such call after that registers the source. Every element
// class a pipeline is made of has interfaces (playbin's class is made before
// it looks a URI up), so the source is there before any app:// lookup.
// Any thread may make a class: the mutex lets one register while others
// wait, and the thread-local flag keeps the registration's own classes out.
void OnInterfaceInit(gpointer, gpointer) {
  if (g_registered.load(std::memory_order_acquire) || t_registering ||
      !gst_is_initialized()) {
    return;
  }
  std::lock_guard<std::mutex> lock(g_register_mutex);
  if (g_registered.load(std::memory_order_relaxed)) {
    return;
  }
  t_registering = true;
  gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "cefcompat",
                             "Custom scheme source", cef_compat_plugin_init,
                             "1.0", "LGPL", "cefcompat", "cefcompat",
                             "cefcompat");
  t_registering = false;
  g_registered.store(true, std::memory_order_release);
}

}  // namespace

void RegisterMediaSource(WebKitWebExtension* extension,
                         const std::vector<std::string>& schemes) {
  if (schemes.empty() || g_extension) {
    return;
  }
  g_extension = extension;
  g_schemes = schemes;
  g_protocols = g_new0(gchar*, schemes.size() + 1);
  for (size_t i = 0; i < schemes.size(); ++i) {
    g_protocols[i] = g_strdup(schemes[i].c_str());
  }
  // Starting GStreamer here would cost every page its start-up time and
  // plugin registry, media or not.
  g_type_add_interface_check(nullptr, OnInterfaceInit);
  OnInterfaceInit(nullptr, nullptr);
}

}  // namespace cefcompat
