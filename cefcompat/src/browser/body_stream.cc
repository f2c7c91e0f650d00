// The body stream's reads and their pacing; see body_stream.h.

#include "src/browser/body_stream.h"

#include <algorithm>
#include <cstdint>

#include "include/base/cef_bind.h"
#include "src/browser/body_flow.h"
#include "src/browser/ui_idle_queue.h"

namespace cefcompat {

namespace {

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
constexpr int64_t kSmallPiecesUpTo = 16 << 20;

// Completes |task| with |result| from the scheme-answer queue, whether the
// read was answered at once or later.
void ReturnRead(GTask* task, gssize result) {
  auto complete = [](GTask* task, gssize result) {
    if (result < 0) {
      g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED,
                              "resource read failed");
    } else {
      g_task_return_int(task, result);
    }
    g_object_unref(task);
  };
  if (!SchemeAnswerQueue().Post(base::BindOnce(complete, task, result))) {
    complete(task, result);  // no tasks once shut down: complete now
  }
}

// GObject instance data. |job| is set at creation and dropped on finalize;
// its asynchronous reads are made on the UI thread, where WebKit reads.
struct BodyStream {
  GInputStream parent;
  ResourceJob* job;  // strong reference, dropped (and aborted) on finalize
  GWeakRef view;     // the WebKitWebView that asked, for flow control
};

struct BodyStreamClass {
  GInputStreamClass parent_class;
};

GType body_stream_get_type();
G_DEFINE_TYPE(BodyStream, body_stream, G_TYPE_INPUT_STREAM)

void body_stream_finalize(GObject* object) {
  BodyStream* stream = reinterpret_cast<BodyStream*>(object);
  if (stream->job) {
    stream->job->Abort();
    stream->job->Release();
    stream->job = nullptr;
  }
  g_weak_ref_clear(&stream->view);
  G_OBJECT_CLASS(body_stream_parent_class)->finalize(object);
}

void ReadAsync(GInputStream* object,
               void* buffer,
               gsize count,
               int priority,
               GCancellable* cancellable,
               GAsyncReadyCallback callback,
               gpointer user_data) {
  BodyStream* stream = reinterpret_cast<BodyStream*>(object);
  GTask* task = g_task_new(object, cancellable, callback, user_data);
  // Below GTK's redraw: WebKit asks at G_PRIORITY_HIGH_IDLE, above it, and
  // with the IO thread reading ahead the next piece is nearly always ready,
  // so a burst of requests would keep the window from drawing the page's
  // frames until the burst ends.
  g_task_set_priority(task, std::max(priority, kSchemeAnswerPriority));
  if (!stream->job) {
    g_task_return_int(task, 0);
    g_object_unref(task);
    return;
  }
  int64_t length = stream->job->response_length();
  if (length >= 0 && length <= kSmallPiecesUpTo) {
    count = std::min<gsize>(count, kInlinePiece);
  }
  // WebKit reads on the UI thread. The piece is often there already (the IO
  // thread reads ahead); otherwise |done| runs when it comes.
  stream->job->Read(buffer, count, [task](int64_t result) {
    if (result <= 0) {
      ReturnRead(task, result < 0 ? -1 : 0);
      return;
    }
    // The task keeps the stream alive.
    BodyStream* source =
        reinterpret_cast<BodyStream*>(g_task_get_source_object(task));
    gpointer view = g_weak_ref_get(&source->view);
    BodyFlowDeliver(
        static_cast<WebKitWebView*>(view), static_cast<size_t>(result),
        [task, result] { ReturnRead(task, static_cast<gssize>(result)); });
    if (view) {
      g_object_unref(view);
    }
  });
}

gssize ReadFinish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

// Blocking reads (not WebKit's way, but any GInputStream user may call it)
// wait for the IO thread's pieces.
gssize ReadSync(GInputStream* object,
                void* buffer,
                gsize count,
                GCancellable* cancellable,
                GError** error) {
  BodyStream* stream = reinterpret_cast<BodyStream*>(object);
  if (!stream->job) {
    return 0;
  }
  int64_t result = stream->job->ReadBlocking(buffer, count);
  if (result < 0) {
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "resource read failed");
    return -1;
  }
  return static_cast<gssize>(result);
}

gboolean CloseSync(GInputStream* object, GCancellable*, GError**) {
  return TRUE;
}

void body_stream_class_init(BodyStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = body_stream_finalize;
  GInputStreamClass* stream_class = G_INPUT_STREAM_CLASS(klass);
  stream_class->read_fn = ReadSync;
  stream_class->read_async = ReadAsync;
  stream_class->read_finish = ReadFinish;
  stream_class->close_fn = CloseSync;
}

void body_stream_init(BodyStream* stream) {
  stream->job = nullptr;
  g_weak_ref_init(&stream->view, nullptr);
}

}  // namespace

GInputStream* NewBodyStream(CefRefPtr<ResourceJob> job, WebKitWebView* view) {
  BodyStream* stream = reinterpret_cast<BodyStream*>(
      g_object_new(body_stream_get_type(), nullptr));
  job->AddRef();
  stream->job = job.get();
  g_weak_ref_set(&stream->view, view);
  return G_INPUT_STREAM(stream);
}

}  // namespace cefcompat
