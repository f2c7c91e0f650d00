// A socket service that serves each connection on a worker thread and holds
// at most a fixed number of connections at once; further peers wait in the
// listening socket's backlog. Unlike GThreadedSocketService, accepting is
// only ever stopped and started on the UI thread: that one starts accepting
// again from the worker that frees a thread, and the UI thread may dispatch
// that accept before it is fully set up (a crash when a peer already waits).
#ifndef CEFCOMPAT_SRC_BROWSER_BOUNDED_SOCKET_SERVICE_H_
#define CEFCOMPAT_SRC_BROWSER_BOUNDED_SOCKET_SERVICE_H_

#include <gio/gio.h>

namespace cefcompat {

class BoundedSocketService {
 public:
  // Serves one connection on a worker thread; the connection is closed once
  // this returns and no one else holds it.
  using ServeFunction = void (*)(GSocketConnection* connection, void* data);

  // |data| is passed to |serve| and must outlive every connection. UI thread.
  BoundedSocketService(int max_connections, ServeFunction serve, void* data);

  BoundedSocketService(const BoundedSocketService&) = delete;
  BoundedSocketService& operator=(const BoundedSocketService&) = delete;

  // Where to add the addresses to listen on, before Start().
  GSocketListener* listener() const { return G_SOCKET_LISTENER(service_); }

  // Starts accepting. UI thread.
  void Start();

  // Stops accepting for good, closes the listener and lets go of this object,
  // which is deleted once the connections being served are done. UI thread.
  void Close();

 private:
  ~BoundedSocketService();

  static gboolean OnIncoming(GSocketService* service,
                             GSocketConnection* connection,
                             GObject* source,
                             gpointer self);
  static void RunConnection(gpointer connection, gpointer self);
  static gboolean OnConnectionDone(gpointer self);

  const int max_connections_;
  const ServeFunction serve_;
  void* const data_;
  GSocketService* service_;  // UI thread only
  GThreadPool* workers_;     // runs RunConnection
  // Connections accepted and not yet done with; UI thread only. At
  // |max_connections_| the service stops accepting.
  int in_hand_ = 0;
  bool closed_ = false;  // UI thread only
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_BOUNDED_SOCKET_SERVICE_H_
