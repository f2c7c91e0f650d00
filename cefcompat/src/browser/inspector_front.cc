// The checked front of WebKit's inspector server (GIO).

#include "src/browser/inspector_front.h"

#include <gio/gio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "include/base/cef_logging.h"
#include "src/browser/bounded_socket_service.h"

namespace cefcompat {

namespace {

// A request head larger than this is refused.
const size_t kMaxHead = 16 * 1024;
// The head must arrive within this many seconds.
const int kHeadTimeoutSeconds = 10;
const int kMaxConnections = 16;

struct Front {
  int public_port = 0;
  int private_port = 0;
  // Serves each connection on a worker thread, kMaxConnections at once.
  BoundedSocketService* service = nullptr;
  // Cancelled when the front stops; ends every forwarded connection.
  GCancellable* cancellable = nullptr;
  bool stopped = false;  // UI thread only
};

// Made once, never freed; UI thread, read-only for connection threads.
Front* g_front = nullptr;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(g_ascii_tolower(c));
  });
  return text;
}

std::string Trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) {
    return std::string();
  }
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

struct Header {
  std::string name;  // lower case
  std::string value;
};

// The header lines of |head| (after the request line).
std::vector<Header> ParseHeaders(const std::string& head) {
  std::vector<Header> headers;
  size_t pos = head.find("\r\n");
  while (pos != std::string::npos) {
    pos += 2;
    size_t end = head.find("\r\n", pos);
    std::string line = head.substr(
        pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end;
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      continue;
    }
    headers.push_back(
        {Lower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1))});
  }
  return headers;
}

bool IsUpgrade(const std::vector<Header>& headers) {
  for (const Header& h : headers) {
    if (h.name == "upgrade" && Lower(h.value) == "websocket") {
      return true;
    }
  }
  return false;
}

void Respond(GSocketConnection* connection, const std::string& reason) {
  std::string body = "Forbidden: " + reason + "\n";
  std::string response =
      "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\n"
      "Content-Length: " +
      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  g_output_stream_write_all(out, response.data(), response.size(), nullptr,
                            nullptr, nullptr);
}

// Reads up to the end of the request head. |head| gets the head (with its
// final blank line), |rest| what came after it. False on a short, slow or
// oversized head.
bool ReadHead(GSocketConnection* connection,
              std::string* head,
              std::string* rest) {
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  std::string data;
  char buffer[2048];
  while (data.size() < kMaxHead) {
    gssize n =
        g_input_stream_read(in, buffer, sizeof(buffer), nullptr, nullptr);
    if (n <= 0) {
      return false;
    }
    data.append(buffer, static_cast<size_t>(n));
    size_t end = data.find("\r\n\r\n");
    if (end != std::string::npos) {
      *head = data.substr(0, end + 4);
      *rest = data.substr(end + 4);
      return true;
    }
  }
  return false;
}

void OnSpliced(GObject*, GAsyncResult* result, gpointer data) {
  g_io_stream_splice_finish(result, nullptr);
  g_main_loop_quit(static_cast<GMainLoop*>(data));
}

// Forwarded connections open now; any thread.
gint g_sessions = 0;

// Runs on a worker thread of the service, one per connection.
void ServeConnection(GSocketConnection* connection, void* data) {
  const Front* front = static_cast<const Front*>(data);
  GSocket* socket = g_socket_connection_get_socket(connection);
  g_socket_set_timeout(socket, kHeadTimeoutSeconds);
  std::string head;
  std::string rest;
  if (!ReadHead(connection, &head, &rest)) {
    return;
  }
  std::string refusal = CheckInspectorRequest(head, front->public_port);
  if (!refusal.empty()) {
    LOG(WARNING) << "Refused a request on the debugging port: " << refusal;
    Respond(connection, refusal);
    return;
  }
  // An open inspector session may stay quiet for long.
  g_socket_set_timeout(socket, 0);

  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_timeout(client, kHeadTimeoutSeconds);
  GSocketConnection* upstream = g_socket_client_connect_to_host(
      client, "127.0.0.1", static_cast<guint16>(front->private_port),
      front->cancellable, nullptr);
  g_object_unref(client);
  if (!upstream) {
    return;
  }
  g_socket_set_timeout(g_socket_connection_get_socket(upstream), 0);
  std::string sent = RewriteInspectorRequest(head) + rest;
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(upstream));
  if (g_output_stream_write_all(out, sent.data(), sent.size(), nullptr,
                                front->cancellable, nullptr)) {
    // Both directions until either side ends, in a loop of this thread.
    g_atomic_int_inc(&g_sessions);
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    g_io_stream_splice_async(
        G_IO_STREAM(connection), G_IO_STREAM(upstream),
        static_cast<GIOStreamSpliceFlags>(G_IO_STREAM_SPLICE_CLOSE_STREAM1 |
                                          G_IO_STREAM_SPLICE_CLOSE_STREAM2),
        G_PRIORITY_DEFAULT, front->cancellable, OnSpliced, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    g_atomic_int_dec_and_test(&g_sessions);
  }
  g_object_unref(upstream);
}

}  // namespace

std::string CheckInspectorRequest(const std::string& head, int port) {
  const std::string suffix = ":" + std::to_string(port);
  const std::vector<Header> headers = ParseHeaders(head);
  int hosts = 0;
  bool host_ok = false;
  for (const Header& h : headers) {
    if (h.name == "host") {
      ++hosts;
      const std::string host = Lower(h.value);
      host_ok = host == "127.0.0.1" + suffix || host == "localhost" + suffix;
    }
  }
  if (hosts != 1 || !host_ok) {
    return "the Host must be 127.0.0.1" + suffix + " or localhost" + suffix;
  }
  for (const Header& h : headers) {
    if (h.name != "origin") {
      continue;
    }
    const std::string origin = Lower(h.value);
    if (origin != "http://127.0.0.1" + suffix &&
        origin != "http://localhost" + suffix) {
      return "requests from other origins are not served";
    }
  }
  return std::string();
}

std::string RewriteInspectorRequest(const std::string& head) {
  const std::vector<Header> headers = ParseHeaders(head);
  if (IsUpgrade(headers)) {
    return head;
  }
  // The request line, then every header but Connection and Keep-Alive.
  std::string out = head.substr(0, head.find("\r\n") + 2);
  size_t pos = out.size();
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos || end == pos) {
      break;
    }
    std::string line = head.substr(pos, end - pos);
    std::string name = Lower(Trim(line.substr(0, line.find(':'))));
    if (name != "connection" && name != "keep-alive") {
      out += line + "\r\n";
    }
    pos = end + 2;
  }
  return out + "Connection: close\r\n\r\n";
}

bool StartInspectorFront(int public_port, int private_port) {
  if (g_front) {
    return true;
  }
  Front* front = new Front();
  front->public_port = public_port;
  front->private_port = private_port;
  front->cancellable = g_cancellable_new();
  front->service =
      new BoundedSocketService(kMaxConnections, ServeConnection, front);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address =
      g_inet_socket_address_new(loopback, static_cast<guint16>(public_port));
  g_object_unref(loopback);
  GError* error = nullptr;
  bool listening = g_socket_listener_add_address(
      front->service->listener(), address, G_SOCKET_TYPE_STREAM,
      G_SOCKET_PROTOCOL_TCP, nullptr, nullptr, &error);
  g_object_unref(address);
  if (!listening) {
    LOG(WARNING) << "Unable to open the debugging port " << public_port << ": "
                 << error->message;
    g_error_free(error);
    front->service->Close();
    g_object_unref(front->cancellable);
    delete front;
    return false;
  }
  front->service->Start();
  g_front = front;
  return true;
}

void StopInspectorFront() {
  if (!g_front || g_front->stopped) {
    return;
  }
  g_front->stopped = true;
  g_cancellable_cancel(g_front->cancellable);
  g_front->service->Close();
  g_front->service = nullptr;
  // The front itself stays: connection threads may still be ending.
}

int PickPrivateInspectorPort() {
  // Ports that every browser refuses to connect to (the "bad ports" of the
  // Fetch standard) and that need no privilege to listen on: no web page can
  // reach WebKit's server there, whatever it guesses. An ephemeral port only
  // if all of them are taken.
  static const int kBlockedPorts[] = {6665,  6666, 6667, 6668, 6669, 6697,
                                      10080, 4045, 3659, 1719, 1720, 1723,
                                      5060,  5061, 6566, 2049, 0};
  for (int candidate : kBlockedPorts) {
    GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM,
                                   G_SOCKET_PROTOCOL_TCP, nullptr);
    if (!socket) {
      return 0;
    }
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address =
        g_inet_socket_address_new(loopback, static_cast<guint16>(candidate));
    g_object_unref(loopback);
    int port = 0;
    if (g_socket_bind(socket, address, TRUE, nullptr)) {
      GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
      if (bound) {
        port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
        g_object_unref(bound);
      }
    }
    g_object_unref(address);
    g_socket_close(socket, nullptr);
    g_object_unref(socket);
    if (port > 0) {
      return port;
    }
  }
  return 0;
}

bool InspectorSessionOpen() {
  return g_atomic_int_get(&g_sessions) > 0;
}

}  // namespace cefcompat
