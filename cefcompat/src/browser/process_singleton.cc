// Process singleton over flock and a Unix socket (GIO).

#include "src/browser/process_singleton.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include <vector>

#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "src/browser/browser_globals.h"

namespace cefcompat {

namespace {

int g_lock_fd = -1;
std::string g_folder;
GSocketService* g_service = nullptr;

const gsize kMaxMessage = 1 << 20;

GSocketAddress* SocketAddress(const std::string& folder) {
  std::string path = folder + "/SingletonSocket";
  if (path.size() < 100) {
    return g_unix_socket_address_new(path.c_str());
  }
  // Too long for sun_path: an abstract name derived from the folder.
  gchar* hash =
      g_compute_checksum_for_string(G_CHECKSUM_SHA256, folder.c_str(), -1);
  std::string name = std::string("cefcompat-singleton-") + hash;
  g_free(hash);
  return g_unix_socket_address_new_with_type(name.c_str(), -1,
                                             G_UNIX_SOCKET_ADDRESS_ABSTRACT);
}

bool IsAbstract(GSocketAddress* address) {
  return g_unix_socket_address_get_address_type(
             G_UNIX_SOCKET_ADDRESS(address)) == G_UNIX_SOCKET_ADDRESS_ABSTRACT;
}

// Message: 4-byte little-endian length, then a serialized "(assay)" variant
// holding argv and the current folder.
bool SendHandOver(GSocketConnection* connection, int argc, char** argv) {
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("as"));
  for (int i = 0; i < argc; ++i) {
    g_variant_builder_add(&args, "s", argv[i] ? argv[i] : "");
  }
  gchar* cwd = g_get_current_dir();
  GVariant* message =
      g_variant_ref_sink(g_variant_new("(as^ay)", &args, cwd ? cwd : ""));
  g_free(cwd);
  guint32 size = static_cast<guint32>(g_variant_get_size(message));
  guint8 header[4] = {static_cast<guint8>(size), static_cast<guint8>(size >> 8),
                      static_cast<guint8>(size >> 16),
                      static_cast<guint8>(size >> 24)};
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  bool ok =
      g_output_stream_write_all(out, header, 4, nullptr, nullptr, nullptr) &&
      g_output_stream_write_all(out, g_variant_get_data(message), size, nullptr,
                                nullptr, nullptr);
  g_variant_unref(message);
  if (!ok) {
    return false;
  }
  char ack = 0;
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  gsize got = 0;
  return g_input_stream_read_all(in, &ack, 1, &got, nullptr, nullptr) &&
         got == 1 && ack == 'A';
}

struct HandOver {
  std::vector<std::string> argv;
  std::string cwd;
};

gboolean DeliverHandOver(gpointer data) {
  HandOver* hand_over = static_cast<HandOver*>(data);
  CefRefPtr<CefBrowserProcessHandler> handler = Globals().process_handler;
  if (handler) {
    std::vector<const char*> argv;
    for (const std::string& a : hand_over->argv) {
      argv.push_back(a.c_str());
    }
    CefRefPtr<CefCommandLine> command_line =
        CefCommandLine::CreateCommandLine();
    command_line->InitFromArgv(static_cast<int>(argv.size()), argv.data());
    if (!handler->OnAlreadyRunningAppRelaunch(command_line, hand_over->cwd)) {
      LOG(INFO) << "A relaunch of the program was not handled";
    }
  }
  delete hand_over;
  return G_SOURCE_REMOVE;
}

// Runs on a GIO worker thread per connection.
gboolean OnConnection(GThreadedSocketService* service,
                      GSocketConnection* connection,
                      GObject* source,
                      gpointer) {
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  guint8 header[4];
  gsize got = 0;
  if (!g_input_stream_read_all(in, header, 4, &got, nullptr, nullptr) ||
      got != 4) {
    return TRUE;
  }
  gsize size = header[0] | (header[1] << 8) | (header[2] << 16) |
               (static_cast<gsize>(header[3]) << 24);
  if (size == 0 || size > kMaxMessage) {
    return TRUE;
  }
  std::vector<guint8> body(size);
  if (!g_input_stream_read_all(in, body.data(), size, &got, nullptr, nullptr) ||
      got != size) {
    return TRUE;
  }
  GBytes* bytes = g_bytes_new(body.data(), size);
  GVariant* message = g_variant_ref_sink(
      g_variant_new_from_bytes(G_VARIANT_TYPE("(asay)"), bytes, FALSE));
  g_bytes_unref(bytes);
  HandOver* hand_over = new HandOver();
  GVariantIter* iter = nullptr;
  GVariant* cwd = nullptr;
  g_variant_get(message, "(as@ay)", &iter, &cwd);
  const gchar* arg = nullptr;
  while (g_variant_iter_next(iter, "&s", &arg)) {
    hand_over->argv.push_back(arg);
  }
  g_variant_iter_free(iter);
  gsize cwd_len = 0;
  const gchar* cwd_text =
      static_cast<const gchar*>(g_variant_get_fixed_array(cwd, &cwd_len, 1));
  hand_over->cwd.assign(cwd_text ? cwd_text : "", cwd_len);
  // The string was sent with its terminating NUL.
  if (!hand_over->cwd.empty() && hand_over->cwd.back() == '\0') {
    hand_over->cwd.pop_back();
  }
  g_variant_unref(cwd);
  g_variant_unref(message);

  char ack = 'A';
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  g_output_stream_write_all(out, &ack, 1, nullptr, nullptr, nullptr);
  g_idle_add(DeliverHandOver, hand_over);
  return TRUE;
}

}  // namespace

// static
ProcessSingleton::Result ProcessSingleton::Acquire(const std::string& folder,
                                                   int argc,
                                                   char** argv) {
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::string lock_path = folder + "/SingletonLock";
  int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    LOG(ERROR) << "Unable to open " << lock_path;
    return kFailed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    g_lock_fd = fd;
    g_folder = folder;
    return kAcquired;
  }
  close(fd);

  // Another instance holds the folder: hand this start over to it. It may
  // still be starting, so keep trying for a few seconds.
  GSocketAddress* address = SocketAddress(folder);
  GSocketClient* client = g_socket_client_new();
  Result result = kFailed;
  for (int attempt = 0; attempt < 50 && result == kFailed; ++attempt) {
    GSocketConnection* connection = g_socket_client_connect(
        client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
    if (connection) {
      if (SendHandOver(connection, argc, argv)) {
        result = kNotified;
      }
      g_object_unref(connection);
      if (result == kNotified) {
        break;
      }
    }
    g_usleep(100 * 1000);
  }
  g_object_unref(client);
  g_object_unref(address);
  return result;
}

// static
void ProcessSingleton::StartListening() {
  if (g_lock_fd < 0 || g_service) {
    return;
  }
  GSocketAddress* address = SocketAddress(g_folder);
  if (!IsAbstract(address)) {
    // A socket file left by a killed instance; the lock says it is ours.
    unlink(g_unix_socket_address_get_path(G_UNIX_SOCKET_ADDRESS(address)));
  }
  g_service = g_threaded_socket_service_new(2);
  GError* error = nullptr;
  if (!g_socket_listener_add_address(
          G_SOCKET_LISTENER(g_service), address, G_SOCKET_TYPE_STREAM,
          G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error)) {
    LOG(WARNING) << "Unable to listen for relaunches: " << error->message;
    g_error_free(error);
    g_object_unref(g_service);
    g_service = nullptr;
  } else {
    g_signal_connect(g_service, "run", G_CALLBACK(OnConnection), nullptr);
    g_socket_service_start(g_service);
  }
  g_object_unref(address);
}

// static
void ProcessSingleton::Release() {
  if (g_service) {
    g_socket_service_stop(g_service);
    g_socket_listener_close(G_SOCKET_LISTENER(g_service));
    g_object_unref(g_service);
    g_service = nullptr;
    GSocketAddress* address = SocketAddress(g_folder);
    if (!IsAbstract(address)) {
      unlink(g_unix_socket_address_get_path(G_UNIX_SOCKET_ADDRESS(address)));
    }
    g_object_unref(address);
  }
  if (g_lock_fd >= 0) {
    flock(g_lock_fd, LOCK_UN);
    close(g_lock_fd);
    g_lock_fd = -1;
  }
}

}  // namespace cefcompat
