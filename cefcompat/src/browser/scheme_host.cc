// Custom schemes: handler factories, WebKit URI scheme requests answered by
// a ResourceJob, and the body as a GInputStream that pulls from the job in
// the thread WebKit reads from (the UI thread).

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "include/cef_scheme.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/browser/body_flow.h"
#include "src/browser/browser_globals.h"
#include "src/browser/browser_impl.h"
#include "src/browser/resource_job.h"
#include "src/common/value_codec.h"

namespace cefcompat {

namespace {

// Factories by (scheme, domain); touched on the UI thread.
std::map<std::pair<std::string, std::string>,
         CefRefPtr<CefSchemeHandlerFactory>>&
Factories() {
  // A function-local static is built on first use, so a factory can be registered at any point of
  // start-up without depending on the order of static initialisation.
  static std::map<std::pair<std::string, std::string>,
                  CefRefPtr<CefSchemeHandlerFactory>>
      factories;
  return factories;
}

// Schemes already handed to the web context. Names are only added: removing a factory leaves its
// scheme here, because the registration with WebKit stays in place too.
std::set<std::string>& RegisteredSchemes() {
  static std::set<std::string> schemes;
  return schemes;
}

// Folds ASCII letters only, whatever the locale, so bytes of UTF-8 text pass through unchanged.
// Keys are stored and looked up in this form, which makes the match case-insensitive.
std::string Lower(std::string s) {
  for (char& c : s) {
    c = g_ascii_tolower(c);
  }
  return s;
}

CefRefPtr<CefSchemeHandlerFactory> FindFactory(const std::string& scheme,
                                               const std::string& host) {
  auto& factories = Factories();
  auto it = factories.find({scheme, host});
  if (it == factories.end()) {
    it = factories.find({scheme, std::string()});
  }
  return it == factories.end() ? nullptr : it->second;
}

// A URI that cannot be parsed, or has no host, gives an empty string, so only a factory registered
// without a domain can match it.
std::string HostOf(const char* uri) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  std::string host;
  if (parsed) {
    host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    g_uri_unref(parsed);
  }
  return Lower(host);
}

// --- The response body stream ----------------------------------------------

// WebKit hands each piece of body it reads to the web process as one IPC
// message, and a message of over 4 KiB travels in a shared-memory segment of
// its own (memfd, mmap and munmap on both sides, with TLB flushes), which
// costs more than two plain socket messages: pieces that fit a plain message
// serve 64 KiB ranges twice as fast and read a 16 MiB stream 2x as fast.
// But each piece costs WebKit's arrayBuffer() and XHR buffers more as the
// body grows, so for long bodies the number of pieces wins: an XHR of
// 32 MiB takes 20% longer in small pieces, one of 64 MiB twice as long; at
// 16 MiB they are even.
constexpr gsize kInlinePiece = 3840;  // with room for the message's header
// Inclusive, in bytes: a body of exactly 16777216 bytes is still read in small pieces.
constexpr int64_t kSmallPiecesUpTo = 16 << 20;

// GObject allocates this as plain memory and runs no C++ constructor, so the job is a raw pointer
// with its reference counted by hand, and the weak reference needs an explicit init and clear. The
// parent must stay the first member, or the casts between GInputStream and BodyStream break.
struct BodyStream {
  GInputStream parent;
  ResourceJob* job;  // strong reference
  GWeakRef view;     // the WebKitWebView that asked, for flow control
};

struct BodyStreamClass {
  GInputStreamClass parent_class;
};

// Declared ahead because the macro below defines it. The macro also supplies
// body_stream_parent_class and expects body_stream_class_init and body_stream_init under exactly
// these names.
GType body_stream_get_type();
G_DEFINE_TYPE(BodyStream, body_stream, G_TYPE_INPUT_STREAM)

void body_stream_finalize(GObject* object) {
  // Gives back what NewBodyStream took. Aborting comes before the release so that the handler is
  // cancelled when WebKit drops the stream before its end. The parent's finalize goes last, after
  // this type's own members are cleared.
  BodyStream* stream = reinterpret_cast<BodyStream*>(object);
  if (stream->job) {
    stream->job->Abort();
    stream->job->Release();
    stream->job = nullptr;
  }
  g_weak_ref_clear(&stream->view);
  G_OBJECT_CLASS(body_stream_parent_class)->finalize(object);
}

// True for the thread that currently owns the default main context, which is the one running its
// loop.
bool OnUiThread() {
  return g_main_context_is_owner(g_main_context_default());
}

void ReadAsync(GInputStream* object,
               void* buffer,
               gsize count,
               int priority,
               GCancellable* cancellable,
               GAsyncReadyCallback callback,
               gpointer user_data) {
  BodyStream* stream = reinterpret_cast<BodyStream*>(object);
  // The task is the only reference kept across the read: each path below returns exactly one
  // result through it and then drops it.
  GTask* task = g_task_new(object, cancellable, callback, user_data);
  g_task_set_priority(task, priority);
  if (!stream->job) {
    g_task_return_int(task, 0);
    g_object_unref(task);
    return;
  }
  // Known by now, since the stream is made only after the headers have arrived. A negative length
  // means unknown, and then the caller's count stands. For a 1 MiB body a request for 8192 bytes
  // is cut to 3840; for a 32 MiB body it stays 8192.
  int64_t length = stream->job->response_length();
  if (length >= 0 && length <= kSmallPiecesUpTo) {
    count = std::min<gsize>(count, kInlinePiece);
  }
  // WebKit reads on the UI thread; the handler is called right here.
  stream->job->Read(buffer, count, [task](int64_t result) {
    // The end and a failure bypass the flow control, as they carry no bytes to account for.
    if (result <= 0) {
      if (result < 0) {
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED,
                                "resource read failed");
      } else {
        g_task_return_int(task, 0);
      }
      g_object_unref(task);
      return;
    }
    // The task keeps the stream alive.
    BodyStream* source =
        reinterpret_cast<BodyStream*>(g_task_get_source_object(task));
    // Yields a strong reference, or null if the view is gone, so the view cannot vanish during the
    // call. It is dropped again below.
    gpointer view = g_weak_ref_get(&source->view);
    // The bytes are already in WebKit's buffer, but its read completes only when this closure
    // runs, so delaying the closure holds back WebKit's next read.
    BodyFlowDeliver(static_cast<WebKitWebView*>(view),
                    static_cast<size_t>(result), [task, result] {
                      g_task_return_int(task, static_cast<gssize>(result));
                      g_object_unref(task);
                    });
    if (view) {
      g_object_unref(view);
    }
  });
}

// Hands over the count stored by ReadAsync, or -1 with the error set.
gssize ReadFinish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

// Lives on the stack of the thread in ReadSync, which does not leave before done is set; that
// keeps the pointers held by the UI thread valid.
struct SyncRead {
  BodyStream* stream;
  void* buffer;
  gsize count;
  int64_t result = 0;
  bool done = false;
  GMutex mutex;
  GCond cond;
};

// Runs on the UI thread, the job's home, where Read must be called. Result and flag are set under
// the mutex so that a reader waiting on another thread sees both together.
gboolean StartSyncRead(gpointer data) {
  SyncRead* read = static_cast<SyncRead*>(data);
  read->stream->job->Read(read->buffer, read->count, [read](int64_t r) {
    g_mutex_lock(&read->mutex);
    read->result = r;
    read->done = true;
    g_cond_signal(&read->cond);
    g_mutex_unlock(&read->mutex);
  });
  // One read for each call: the source must not fire again.
  return G_SOURCE_REMOVE;
}

// Blocking reads (not WebKit's way, but any GInputStream user may call it):
// the read still happens on the UI thread.
gssize ReadSync(GInputStream* object,
                void* buffer,
                gsize count,
                GCancellable* cancellable,
                GError** error) {
  BodyStream* stream = reinterpret_cast<BodyStream*>(object);
  if (!stream->job) {
    return 0;
  }
  SyncRead read;
  read.stream = stream;
  read.buffer = buffer;
  read.count = count;
  g_mutex_init(&read.mutex);
  g_cond_init(&read.cond);
  if (OnUiThread()) {
    // Waiting on the condition here would block the very loop that brings the job's answer, so the
    // loop is run by hand until the read is done. Other sources may be dispatched meanwhile.
    StartSyncRead(&read);
    while (!read.done) {
      g_main_context_iteration(nullptr, TRUE);
    }
  } else {
    g_main_context_invoke(nullptr, StartSyncRead, &read);
    g_mutex_lock(&read.mutex);
    // The flag is tested under the mutex before waiting, so an answer that came before the lock
    // was taken is not missed, and a spurious wake-up just waits again.
    while (!read.done) {
      g_cond_wait(&read.cond, &read.mutex);
    }
    g_mutex_unlock(&read.mutex);
  }
  g_mutex_clear(&read.mutex);
  g_cond_clear(&read.cond);
  if (read.result < 0) {
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "resource read failed");
    return -1;
  }
  return static_cast<gssize>(read.result);
}

// Closing leaves the job alone; it is aborted when the stream is finalized.
gboolean CloseSync(GInputStream* object, GCancellable*, GError**) {
  return TRUE;
}

void body_stream_class_init(BodyStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = body_stream_finalize;
  GInputStreamClass* stream_class = G_INPUT_STREAM_CLASS(klass);
  // Both ways of reading are overridden: GInputStream's default read_async would run read_fn on a
  // worker thread and add a trip to the UI thread for each piece.
  stream_class->read_fn = ReadSync;
  stream_class->read_async = ReadAsync;
  stream_class->read_finish = ReadFinish;
  stream_class->close_fn = CloseSync;
}

void body_stream_init(BodyStream* stream) {
  stream->job = nullptr;
  g_weak_ref_init(&stream->view, nullptr);
}

// The stream takes its own reference to the job, which body_stream_finalize releases, but only a
// weak one to the view, so an unfinished body does not keep a closed view alive. The caller owns
// the returned stream.
GInputStream* NewBodyStream(CefRefPtr<ResourceJob> job, WebKitWebView* view) {
  BodyStream* stream = reinterpret_cast<BodyStream*>(
      g_object_new(body_stream_get_type(), nullptr));
  job->AddRef();
  stream->job = job.get();
  g_weak_ref_set(&stream->view, view);
  return G_INPUT_STREAM(stream);
}

// --- Requests ----------------------------------------------------------------

CefRefPtr<RequestImpl> RequestFrom(WebKitURISchemeRequest* request) {
  CefRefPtr<RequestImpl> result = new RequestImpl();
  result->SetURL(std::string(webkit_uri_scheme_request_get_uri(request)));
  const gchar* method = webkit_uri_scheme_request_get_http_method(request);
  result->SetMethod(std::string(method ? method : "GET"));
  SoupMessageHeaders* headers =
      webkit_uri_scheme_request_get_http_headers(request);
  if (headers) {
    CefRequest::HeaderMap map;
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          // The map is a multimap, so a header that occurs several times keeps all its values.
          static_cast<CefRequest::HeaderMap*>(data)->insert(
              std::make_pair(CefString(name), CefString(value)));
        },
        &map);
    result->SetHeaderMap(map);
  }
  return result;
}

// The error stays ours after the call and is freed here; the caller keeps its own reference to the
// request.
void FailRequest(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Builds WebKit's answer from the headers the handler gave, with the body still to be read through
// the stream. Call it only once the headers are known and successful.
void FinishWithResponse(WebKitURISchemeRequest* request,
                        CefRefPtr<ResourceJob> job) {
  CefRefPtr<CefResponse> response = job->response();
  GInputStream* stream =
      NewBodyStream(job, webkit_uri_scheme_request_get_web_view(request));
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, job->response_length());
  // The answer holds its own reference, so from here the stream, and through it the job, lives as
  // long as WebKit needs the body.
  g_object_unref(stream);

  // A handler that set no status gets 200, and an empty status text is passed as null instead of
  // as an empty reason.
  int status = response->GetStatus();
  std::string status_text = response->GetStatusText();
  webkit_uri_scheme_response_set_status(
      answer, static_cast<guint>(status > 0 ? status : 200),
      status_text.empty() ? nullptr : status_text.c_str());

  std::string mime = response->GetMimeType();
  std::string charset = response->GetCharset();
  // For example text/html with charset utf-8 becomes "text/html; charset=utf-8". A charset without
  // a MIME type is ignored.
  std::string content_type = mime;
  if (!mime.empty() && !charset.empty()) {
    content_type += "; charset=" + charset;
  }
  if (!content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(answer, content_type.c_str());
  }

  SoupMessageHeaders* headers =
      soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  CefResponse::HeaderMap map;
  response->GetHeaderMap(map);
  bool has_content_type = false;
  for (const auto& h : map) {
    std::string name = h.first;
    if (HeaderNameEquals(name, "Content-Type")) {
      has_content_type = true;
    }
    // Appending, not replacing, keeps repeated headers apart.
    soup_message_headers_append(headers, name.c_str(),
                                h.second.ToString().c_str());
  }
  // The handler's own Content-Type and Content-Length win; these two are only filled in when
  // missing, so that scripts reading the headers see them. An unknown length adds no header.
  if (!has_content_type && !content_type.empty()) {
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  }
  if (job->response_length() >= 0 &&
      !soup_message_headers_get_one(headers, "Content-Length")) {
    std::string length = std::to_string(job->response_length());
    soup_message_headers_append(headers, "Content-Length", length.c_str());
  }
  // Takes over the headers, so they are not released here.
  webkit_uri_scheme_response_set_http_headers(answer, headers);
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
}

void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
  std::string scheme = webkit_uri_scheme_request_get_scheme(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Lower case serves the lookup only; the factory's Create below gets the scheme as WebKit
  // reports it.
  CefRefPtr<CefSchemeHandlerFactory> factory =
      FindFactory(Lower(scheme), HostOf(uri));
  if (!factory) {
    FailRequest(request, "no handler for this URL");
    return;
  }
  CefRefPtr<BrowserImpl> browser =
      BrowserImpl::FromWebView(webkit_uri_scheme_request_get_web_view(request));
  CefRefPtr<RequestImpl> cef_request = RequestFrom(request);
  CefRefPtr<CefResourceHandler> handler =
      factory->Create(browser, browser ? browser->GetMainFrame() : nullptr,
                      scheme, cef_request);
  if (!handler) {
    FailRequest(request, "request not handled");
    return;
  }
  // The answer comes after this function may have returned, so the request is kept until the
  // callback has finished or failed it.
  g_object_ref(request);
  // The job holds itself through the callback until the headers are known.
  CefRefPtr<ResourceJob>* self = new CefRefPtr<ResourceJob>();
  *self = new ResourceJob(handler, cef_request, [request, self](bool ok) {
    // The job is moved to a local before the cell that held it is deleted. On success the new
    // stream takes a reference of its own; on failure this local is the callback's last hold on
    // the job.
    CefRefPtr<ResourceJob> job = *self;
    delete self;
    if (ok) {
      FinishWithResponse(request, job);
    } else {
      FailRequest(request, "request cancelled by its handler");
    }
    g_object_unref(request);
  });
  // The callback deletes the cell behind self, so Start is called through a separate reference
  // that outlasts it.
  CefRefPtr<ResourceJob> job = *self;
  job->Start();
}

void RegisterWithWebKit(WebKitWebContext* context,
                        const std::string& scheme,
                        int options) {
  // WebKit accepts a scheme only once for a context, so the first call decides the options and
  // later calls for the same name change nothing.
  if (!RegisteredSchemes().insert(scheme).second) {
    return;
  }
  webkit_web_context_register_uri_scheme(context, scheme.c_str(),
                                         OnSchemeRequest, nullptr, nullptr);
  WebKitSecurityManager* security =
      webkit_web_context_get_security_manager(context);
  // CEF_SCHEME_OPTION_LOCAL has no counterpart on purpose: a local scheme
  // loses fetch, XHR and workers in WebKit.
  if (options & CEF_SCHEME_OPTION_SECURE) {
    webkit_security_manager_register_uri_scheme_as_secure(security,
                                                          scheme.c_str());
  }
  if (options & CEF_SCHEME_OPTION_CORS_ENABLED) {
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                                scheme.c_str());
  }
  if (options & CEF_SCHEME_OPTION_DISPLAY_ISOLATED) {
    webkit_security_manager_register_uri_scheme_as_display_isolated(
        security, scheme.c_str());
  }
}

// --- Media ranges for the web process's media source ------------------------

struct MediaFetch {
  WebKitUserMessage* message;  // strong reference
  // Null until a handler exists; requests refused before that are answered without one.
  CefRefPtr<ResourceJob> job;
  std::vector<char> data;
  // Bytes asked for by the message, the upper bound for data.
  int64_t want = 0;
  // Bytes still to be dropped before the wanted range begins; nonzero only for a 200 answer.
  int64_t discard = 0;
  int status = 0;
  // Size of the whole resource, or -1 when unknown.
  int64_t total = -1;
  // Part of the fetch because a Read's buffer must stay valid until its callback runs.
  char chunk[65536];
};

// The single way out of a fetch, for success and failure alike: it replies, then frees the fetch,
// so callers must return at once without touching it.
void ReplyMedia(MediaFetch* fetch) {
  // Copies the bytes, so the reply does not depend on the fetch deleted below.
  GVariant* bytes = g_variant_new_fixed_array(
      G_VARIANT_TYPE_BYTE, fetch->data.data(), fetch->data.size(), 1);
  GVariant* reply = g_variant_new("(ix@ay)", fetch->status,
                                  static_cast<gint64>(fetch->total), bytes);
  webkit_user_message_send_reply(
      fetch->message, webkit_user_message_new(kMediaReplyName, reply));
  g_object_unref(fetch->message);
  CefRefPtr<ResourceJob> job = fetch->job;
  delete fetch;
  if (job) {
    job->Abort();
    // Released from the loop: this may run inside one of the job's calls.
    CefPostTask(TID_UI, base::BindOnce([](CefRefPtr<ResourceJob>) {}, job));
  }
}

// Reads one chunk and calls itself from the callback until the range is full or the body ends.
// With 100000 bytes wanted and nothing to discard, it asks for at most 65536, then, if all came,
// for 34464, and the next round finds no room and replies.
void ReadMediaMore(MediaFetch* fetch) {
  int64_t room =
      fetch->discard > 0
          ? std::min<int64_t>(fetch->discard, sizeof(fetch->chunk))
          : std::min<int64_t>(
                fetch->want - static_cast<int64_t>(fetch->data.size()),
                sizeof(fetch->chunk));
  if (room <= 0) {
    ReplyMedia(fetch);
    return;
  }
  fetch->job->Read(fetch->chunk, static_cast<size_t>(room), [fetch](int64_t n) {
    // A body that ends early still gets a reply, with the bytes gathered so far.
    if (n <= 0) {
      ReplyMedia(fetch);
      return;
    }
    if (fetch->discard > 0) {
      // The read was capped at what is left to discard, so this reaches exactly zero and no chunk
      // mixes unwanted bytes with wanted ones.
      fetch->discard -= n;
    } else {
      fetch->data.insert(fetch->data.end(), fetch->chunk, fetch->chunk + n);
    }
    ReadMediaMore(fetch);
  });
}

}  // namespace

void InstallSchemeHandlers(WebKitWebContext* context) {
  // Declared schemes go first because they carry options: a factory's scheme registered before
  // them with no options would keep those options from being applied.
  for (const SchemeInfo& s : Globals().schemes) {
    RegisterWithWebKit(context, s.name, s.options);
  }
  for (const auto& f : Factories()) {
    RegisterWithWebKit(context, f.first.first, CEF_SCHEME_OPTION_NONE);
  }
}

// Fetches one byte range for the web process and replies with status, total size and bytes. Status
// -1 stands for a request that got no response at all: bad parameters, no factory, no handler or a
// failed job.
void HandleMediaRequest(WebKitUserMessage* message) {
  GVariant* params = webkit_user_message_get_parameters(message);
  MediaFetch* fetch = new MediaFetch();
  fetch->message = WEBKIT_USER_MESSAGE(g_object_ref(message));
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(sxx)"))) {
    fetch->status = -1;
    ReplyMedia(fetch);
    return;
  }
  const gchar* url = nullptr;
  gint64 offset = 0;
  gint64 length = 0;
  // The & form borrows the string from the message's parameters, which the reference held by the
  // fetch keeps alive.
  g_variant_get(params, "(&sxx)", &url, &offset, &length);
  std::string scheme;
  {
    const char* colon = strchr(url, ':');
    scheme = colon ? Lower(std::string(url, colon)) : std::string();
  }
  CefRefPtr<CefSchemeHandlerFactory> factory = FindFactory(scheme, HostOf(url));
  // A length of zero is refused too, since its range would end before it begins.
  if (!factory || offset < 0 || length <= 0) {
    fetch->status = -1;
    ReplyMedia(fetch);
    return;
  }
  fetch->want = length;
  CefRefPtr<RequestImpl> request = new RequestImpl();
  request->SetURL(std::string(url));
  request->set_resource_type(RT_MEDIA);
  // Both ends of an HTTP range are inclusive, hence the minus one: offset 1000 and length 500 give
  // "bytes=1000-1499".
  std::string range = "bytes=" + std::to_string(offset) + "-" +
                      std::to_string(offset + length - 1);
  request->SetHeaderByName("Range", range, true);
  CefRefPtr<CefResourceHandler> handler =
      factory->Create(nullptr, nullptr, scheme, request);
  if (!handler) {
    fetch->status = -1;
    ReplyMedia(fetch);
    return;
  }
  // The callback holds the bare fetch, and the fetch holds the job; ReplyMedia ends this loop by
  // deleting the fetch.
  fetch->job = new ResourceJob(handler, request, [fetch, offset](bool ok) {
    if (!ok) {
      fetch->status = -1;
      ReplyMedia(fetch);
      return;
    }
    CefRefPtr<CefResponse> response = fetch->job->response();
    fetch->status = response->GetStatus();
    std::string content_range = response->GetHeaderByName("Content-Range");
    // The total follows the slash: "bytes 1000-1499/5000" gives 5000. Without a Content-Range
    // header the response's own length is used, which may be -1.
    size_t slash = content_range.rfind('/');
    if (slash != std::string::npos) {
      fetch->total =
          g_ascii_strtoll(content_range.c_str() + slash + 1, nullptr, 10);
    } else {
      fetch->total = fetch->job->response_length();
    }
    // The job is made with the default body start, so a 200 body begins at byte 0 and the first
    // offset bytes are dropped; a 206 body begins at the range already. Other statuses are
    // reported without a body.
    if (fetch->status == 200) {
      fetch->discard = offset;  // no range support: skip by reading
    } else if (fetch->status != 206) {
      ReplyMedia(fetch);
      return;
    }
    ReadMediaMore(fetch);
  });
  // The callback may delete the fetch, so the job is started through a reference that does not
  // live in it.
  CefRefPtr<ResourceJob> job = fetch->job;
  job->Start();
}

}  // namespace cefcompat

bool CefRegisterSchemeHandlerFactory(
    const CefString& scheme_name,
    const CefString& domain_name,
    CefRefPtr<CefSchemeHandlerFactory> factory) {
  std::string scheme = cefcompat::Lower(scheme_name);
  if (scheme.empty()) {
    return false;
  }
  auto key = std::make_pair(scheme, cefcompat::Lower(domain_name));
  // A null factory removes the entry, and this succeeds even if there was none. WebKit keeps the
  // scheme, so later requests that match no other factory fail in OnSchemeRequest.
  if (!factory) {
    cefcompat::Factories().erase(key);
    return true;
  }
  // A second factory for the same scheme and domain replaces the first.
  cefcompat::Factories()[key] = factory;
  // Before the web context exists the factory is only stored, and InstallSchemeHandlers registers
  // its scheme later. A scheme registered earlier keeps the options it got then.
  if (cefcompat::Globals().web_context) {
    cefcompat::RegisterWithWebKit(cefcompat::Globals().web_context, scheme,
                                  CEF_SCHEME_OPTION_NONE);
  }
  return true;
}

bool CefClearSchemeHandlerFactories() {
  // Only the factories go. The schemes stay registered with WebKit, and a factory added later for
  // one of them is used again at once.
  cefcompat::Factories().clear();
  return true;
}
