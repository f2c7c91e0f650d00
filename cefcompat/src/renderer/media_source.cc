// "cefcompatsrc": a GStreamer source for the custom schemes. Each piece it
// needs is asked of the browser process as a byte range of the URL, which
// the browser answers through the scheme's registered handler factory (the
// same lookup as any other request), so there is no second file lookup.
// The ranges go over a media channel of the element's own, straight from
// GStreamer's streaming thread; only opening the channel goes through the
// web process's main thread.

#include "src/renderer/media_source.h"

#include <gio/gunixfdlist.h>
#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "include/base/cef_logging.h"
#include "src/common/value_codec.h"
#include "src/renderer/media_channel.h"
#include "src/renderer/media_read_cache.h"

namespace cefcompat {

namespace {

WebKitWebExtension* g_extension = nullptr;
std::vector<std::string> g_schemes;
gchar** g_protocols = nullptr;  // NULL-terminated copy of g_schemes

const guint64 kBlockSize = 256 * 1024;

// A channel being opened: shared by the waiting thread and the main
// thread's reply, which may come after the waiter has given up.
struct ChannelOpen {
  std::mutex mutex;
  std::condition_variable cond;
  bool done = false;
  int fd = -1;  // the channel's socket, once the reply has come
};

void OnChannelReply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<ChannelOpen>> holder(
      static_cast<std::shared_ptr<ChannelOpen>*>(data));
  ChannelOpen* open = holder->get();
  WebKitUserMessage* reply =
      webkit_web_extension_send_message_to_context_finish(
          WEBKIT_WEB_EXTENSION(source), result, nullptr);
  int fd = -1;
  if (reply) {
    GUnixFDList* fds = webkit_user_message_get_fd_list(reply);
    if (fds && g_unix_fd_list_get_length(fds) == 1) {
      fd = g_unix_fd_list_get(fds, 0, nullptr);
    }
    g_object_unref(reply);
  }
  std::lock_guard<std::mutex> lock(open->mutex);
  if (open->done) {
    // Given up on (the element was flushed meanwhile).
    if (fd >= 0) {
      close(fd);
    }
    return;
  }
  open->fd = fd;
  open->done = true;
  open->cond.notify_all();
}

gboolean SendChannelRequest(gpointer data) {
  webkit_web_extension_send_message_to_context(
      g_extension, webkit_user_message_new(kMediaChannelName, nullptr), nullptr,
      OnChannelReply, data);
  return G_SOURCE_REMOVE;
}

}  // namespace

}  // namespace cefcompat

// --- The element -------------------------------------------------------------

struct CefCompatSrc {
  GstBaseSrc parent;
  gchar* uri;
  guint64 size;  // total bytes, G_MAXUINT64 while unknown
  // The element's channel, from start() to stop(); used by one thread at a
  // time (GStreamer's state changes, then the streaming thread).
  cefcompat::MediaChannel* channel;
  // Small reads through |channel|: the same thread rule.
  cefcompat::MediaReadCache* cache;
  // Cancelled by unlock(), reset by unlock_stop(): cancelled while flushing.
  // Both under |mutex|, so that an open sees it or is seen by unlock().
  GCancellable* cancellable;
  std::mutex* mutex;                                 // guards |opening|
  std::shared_ptr<cefcompat::ChannelOpen>* opening;  // channel being opened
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

// Opens the element's channel through the main thread; null when flushed
// meanwhile or refused.
MediaChannel* OpenChannel(CefCompatSrc* src) {
  auto open = std::make_shared<ChannelOpen>();
  {
    std::lock_guard<std::mutex> lock(*src->mutex);
    if (g_cancellable_is_cancelled(src->cancellable)) {
      return nullptr;
    }
    *src->opening = open;
  }
  auto* holder = new std::shared_ptr<ChannelOpen>(open);
  if (g_main_context_is_owner(g_main_context_default())) {
    // Called on the main thread (state changes happen there): the reply
    // arrives through this thread's loop, so run it while waiting.
    SendChannelRequest(holder);
    while (true) {
      {
        std::lock_guard<std::mutex> lock(open->mutex);
        if (open->done) {
          break;
        }
      }
      g_main_context_iteration(nullptr, TRUE);
    }
  } else {
    g_main_context_invoke(nullptr, SendChannelRequest, holder);
  }
  int fd = -1;
  {
    std::unique_lock<std::mutex> lock(open->mutex);
    while (!open->done) {
      // The element's unlock() gives up on the open, which ends the wait.
      open->cond.wait(lock);
    }
    fd = std::exchange(open->fd, -1);
  }
  bool flushing = false;
  {
    std::lock_guard<std::mutex> lock(*src->mutex);
    src->opening->reset();
    flushing = g_cancellable_is_cancelled(src->cancellable);
  }
  if (fd < 0 || flushing) {
    if (fd >= 0) {
      close(fd);
    }
    return nullptr;
  }
  return new MediaChannel(fd);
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
  delete src->channel;
  delete src->cache;
  g_object_unref(src->cancellable);
  delete src->opening;
  delete src->mutex;
  G_OBJECT_CLASS(cef_compat_src_parent_class)->finalize(object);
}

// Asks the element's channel for a range; kOk only for an answer with
// content (200 or 206).
static cefcompat::MediaChannel::Result cef_compat_src_fetch(
    CefCompatSrc* src,
    guint64 offset,
    guint64 length,
    cefcompat::MediaRange* range) {
  using Result = cefcompat::MediaChannel::Result;
  Result result = src->channel->Fetch(src->uri, static_cast<int64_t>(offset),
                                      static_cast<int64_t>(length),
                                      src->cancellable, range);
  if (result == Result::kOk && range->status != 200 && range->status != 206) {
    return Result::kBroken;
  }
  return result;
}

static gboolean cef_compat_src_start(GstBaseSrc* base) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(base);
  if (!src->uri) {
    GST_ELEMENT_ERROR(src, RESOURCE, NOT_FOUND, ("No URI"), (nullptr));
    return FALSE;
  }
  delete src->channel;
  src->cache->Clear();
  src->channel = cefcompat::OpenChannel(src);
  // The first byte tells the total size (Content-Range) and that the URL
  // can be served.
  cefcompat::MediaRange range;
  if (!src->channel ||
      cef_compat_src_fetch(src, 0, 1, &range) !=
          cefcompat::MediaChannel::Result::kOk ||
      range.total < 0) {
    GST_ELEMENT_ERROR(src, RESOURCE, NOT_FOUND, ("Cannot open %s", src->uri),
                      (nullptr));
    return FALSE;
  }
  src->size = static_cast<guint64>(range.total);
  return TRUE;
}

static gboolean cef_compat_src_stop(GstBaseSrc* base) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(base);
  delete src->channel;
  src->channel = nullptr;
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
  cefcompat::MediaRange range;
  auto fetch = [src](int64_t at, int64_t length, cefcompat::MediaRange* out) {
    return cef_compat_src_fetch(src, static_cast<guint64>(at),
                                static_cast<guint64>(length), out);
  };
  switch (src->cache->Read(static_cast<int64_t>(offset),
                           static_cast<int64_t>(want),
                           static_cast<int64_t>(src->size), fetch, &range)) {
    case cefcompat::MediaChannel::Result::kOk:
      break;
    case cefcompat::MediaChannel::Result::kCancelled:
      return GST_FLOW_FLUSHING;
    case cefcompat::MediaChannel::Result::kBroken:
      GST_ELEMENT_ERROR(src, RESOURCE, READ, ("Read failed"), (nullptr));
      return GST_FLOW_ERROR;
  }
  if (range.data.empty()) {
    return GST_FLOW_EOS;
  }
  GstBuffer* out = gst_buffer_new_allocate(nullptr, range.data.size(), nullptr);
  gst_buffer_fill(out, 0, range.data.data(), range.data.size());
  GST_BUFFER_OFFSET(out) = offset;
  GST_BUFFER_OFFSET_END(out) = offset + range.data.size();
  *buffer = out;
  return GST_FLOW_OK;
}

static gboolean cef_compat_src_unlock(GstBaseSrc* base) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(base);
  std::shared_ptr<cefcompat::ChannelOpen> opening;
  {
    std::lock_guard<std::mutex> lock(*src->mutex);
    // Ends a wait on the channel's socket...
    g_cancellable_cancel(src->cancellable);
    opening = *src->opening;
  }
  if (opening) {
    // ...or for the channel itself; its reply still comes later.
    std::lock_guard<std::mutex> lock(opening->mutex);
    opening->done = true;
    opening->cond.notify_all();
  }
  return TRUE;
}

static gboolean cef_compat_src_unlock_stop(GstBaseSrc* base) {
  CefCompatSrc* src = reinterpret_cast<CefCompatSrc*>(base);
  std::lock_guard<std::mutex> lock(*src->mutex);
  g_cancellable_reset(src->cancellable);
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
  src->channel = nullptr;
  src->cancellable = g_cancellable_new();
  src->cache = new cefcompat::MediaReadCache();
  src->mutex = new std::mutex();
  src->opening = new std::shared_ptr<cefcompat::ChannelOpen>();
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
