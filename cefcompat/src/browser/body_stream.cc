// The body stream's reads and their pacing; see body_stream.h.

#include "src/browser/body_stream.h"

#include <algorithm>
#include <cstdint>

#include "src/browser/body_flow.h"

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

// GObject instance data. |job| is set at creation and dropped on finalize;
// it is called on the UI thread only (a blocking read from another thread
// hands its read over to the UI thread).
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
  GTask* task = g_task_new(object, cancellable, callback, user_data);
  g_task_set_priority(task, priority);
  if (!stream->job) {
    g_task_return_int(task, 0);
    g_object_unref(task);
    return;
  }
  int64_t length = stream->job->response_length();
  if (length >= 0 && length <= kSmallPiecesUpTo) {
    count = std::min<gsize>(count, kInlinePiece);
  }
  // WebKit reads on the UI thread; the handler is called right here.
  stream->job->Read(buffer, count, [task](int64_t result) {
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
    gpointer view = g_weak_ref_get(&source->view);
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

gssize ReadFinish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

// One blocking read, on the reading thread's stack. The read runs on the UI
// thread; |result| and |done| are handed back under |mutex|.
struct SyncRead {
  BodyStream* stream;  // not owned: the stream being read
  void* buffer;        // not owned: the reader's buffer
  gsize count;
  int64_t result = 0;
  bool done = false;
  GMutex mutex;
  GCond cond;
};

gboolean StartSyncRead(gpointer data) {
  SyncRead* read = static_cast<SyncRead*>(data);
  read->stream->job->Read(read->buffer, read->count, [read](int64_t r) {
    g_mutex_lock(&read->mutex);
    read->result = r;
    read->done = true;
    g_cond_signal(&read->cond);
    g_mutex_unlock(&read->mutex);
  });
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
    StartSyncRead(&read);
    while (!read.done) {
      g_main_context_iteration(nullptr, TRUE);
    }
  } else {
    g_main_context_invoke(nullptr, StartSyncRead, &read);
    g_mutex_lock(&read.mutex);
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
