// Bounded accepting on the UI thread, serving on a GLib thread pool.

#include "src/browser/bounded_socket_service.h"

#include "src/common/tsan_annotations.h"

namespace cefcompat {

BoundedSocketService::BoundedSocketService(int max_connections,
                                           ServeFunction serve,
                                           void* data)
    : max_connections_(max_connections),
      serve_(serve),
      data_(data),
      service_(g_socket_service_new()),
      workers_(g_thread_pool_new(RunConnection,
                                 this,
                                 max_connections,
                                 FALSE,
                                 nullptr)) {
  // A new GSocketService is active already; nothing is accepted before
  // Start().
  g_socket_service_stop(service_);
  g_signal_connect(service_, "incoming", G_CALLBACK(OnIncoming), this);
}

BoundedSocketService::~BoundedSocketService() {
  g_object_unref(service_);
}

void BoundedSocketService::Start() {
  g_socket_service_start(service_);
}

void BoundedSocketService::Close() {
  closed_ = true;
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  // Workers still serving finish on their own; the pool goes after them.
  g_thread_pool_free(workers_, FALSE, FALSE);
  workers_ = nullptr;
  if (in_hand_ == 0) {
    delete this;
  }
}

// static, UI thread: one connection accepted.
gboolean BoundedSocketService::OnIncoming(GSocketService* service,
                                          GSocketConnection* connection,
                                          GObject*,
                                          gpointer data) {
  BoundedSocketService* self = static_cast<BoundedSocketService*>(data);
  if (++self->in_hand_ >= self->max_connections_) {
    g_socket_service_stop(service);
  }
  TsanRelease(self);
  g_thread_pool_push(self->workers_, g_object_ref(connection), nullptr);
  return TRUE;
}

// static, a worker thread; owns a reference to |connection|.
void BoundedSocketService::RunConnection(gpointer connection, gpointer data) {
  BoundedSocketService* self = static_cast<BoundedSocketService*>(data);
  TsanAcquire(self);
  self->serve_(G_SOCKET_CONNECTION(connection), self->data_);
  g_object_unref(connection);
  TsanRelease(self);
  g_idle_add(OnConnectionDone, self);
}

// static, UI thread: a worker is done with a connection.
gboolean BoundedSocketService::OnConnectionDone(gpointer data) {
  BoundedSocketService* self = static_cast<BoundedSocketService*>(data);
  TsanAcquire(self);
  --self->in_hand_;
  if (self->closed_) {
    if (self->in_hand_ == 0) {
      delete self;
    }
  } else if (self->in_hand_ < self->max_connections_ &&
             !g_socket_service_is_active(self->service_)) {
    g_socket_service_start(self->service_);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace cefcompat
