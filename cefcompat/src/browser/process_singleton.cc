// Process singleton over flock and a Unix socket (GIO).

#include "src/browser/process_singleton.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include <vector>

#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "src/browser/bounded_socket_service.h"
#include "src/browser/browser_globals.h"
#include "src/common/tsan_annotations.h"

namespace cefcompat {

namespace {

// The lock; set by Acquire, main thread only.
int g_lock_fd = -1;
std::string g_folder;
// The private folder holding the listening socket; main thread only.
std::string g_socket_folder;
// Reads each relaunch message on a worker thread; at kMaxConnections at
// once, further peers wait in the socket's backlog rather than in memory.
// Main thread only.
BoundedSocketService* g_service = nullptr;
const int kMaxConnections = 4;

const gsize kMaxMessage = 1 << 20;
const char kSocketName[] = "SingletonSocket";

// The link in the data folder to the socket of the running instance.
std::string LinkPath(const std::string& folder) {
  return folder + "/" + kSocketName;
}

// True for a real folder (not a link) of this user that nobody else may
// enter.
bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The socket that the link in |folder| points to, when it is a socket of
// this user in a private folder of this user; otherwise empty. Nothing that
// another user could have made is ever connected to.
std::string TrustedSocketPath(const std::string& folder) {
  char buffer[PATH_MAX];
  ssize_t n = readlink(LinkPath(folder).c_str(), buffer, sizeof(buffer) - 1);
  if (n <= 0) {
    return std::string();
  }
  std::string target(buffer, static_cast<size_t>(n));
  size_t slash = target.rfind('/');
  if (target[0] != '/' || slash == 0 ||
      target.size() >= sizeof(sockaddr_un::sun_path) ||
      !IsPrivateFolder(target.substr(0, slash))) {
    return std::string();
  }
  struct stat st;
  if (lstat(target.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
      st.st_uid != geteuid()) {
    return std::string();
  }
  return target;
}

// A new folder for the socket that only this user can enter: under
// XDG_RUNTIME_DIR when that is this user's private folder, else in the
// temporary folder. Empty if none can be made.
std::string MakeSocketFolder() {
  std::vector<std::string> bases;
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime)) {
    bases.push_back(runtime);
  }
  bases.push_back(g_get_tmp_dir());
  bases.push_back("/tmp");
  for (const std::string& base : bases) {
    std::string folder = base + "/.cefcompat-singleton-XXXXXX";
    // The socket's path must fit a socket address.
    if (folder.size() + 1 + sizeof(kSocketName) >
        sizeof(sockaddr_un::sun_path)) {
      continue;
    }
    if (mkdtemp(folder.data())) {
      return folder;
    }
  }
  return std::string();
}

// Removes the socket the link points to (a killed instance's), its folder
// and the link. Only for the holder of the lock.
void RemoveStaleSocket(const std::string& folder) {
  std::string socket_path = TrustedSocketPath(folder);
  if (!socket_path.empty()) {
    unlink(socket_path.c_str());
    rmdir(socket_path.substr(0, socket_path.rfind('/')).c_str());
  }
  unlink(LinkPath(folder).c_str());
}

// True when the other end of |socket| runs as this user (SO_PEERCRED).
bool PeerIsSameUser(GSocket* socket) {
  GCredentials* credentials = g_socket_get_credentials(socket, nullptr);
  if (!credentials) {
    return false;
  }
  GError* error = nullptr;
  uid_t uid = g_credentials_get_unix_user(credentials, &error);
  bool same = !error && uid == geteuid();
  if (error) {
    g_error_free(error);
  }
  g_object_unref(credentials);
  return same;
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
  TsanAcquire(hand_over);  // filled on a worker thread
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

// Reads |size| bytes into |into| unless |deadline| (monotonic time) passes
// first or the peer ends or fails.
bool ReceiveAllBefore(GSocket* socket,
                      void* into,
                      gsize size,
                      gint64 deadline) {
  guint8* at = static_cast<guint8*>(into);
  while (size > 0) {
    gint64 left = deadline - g_get_monotonic_time();
    if (left <= 0 || !g_socket_condition_timed_wait(socket, G_IO_IN, left,
                                                    nullptr, nullptr)) {
      return false;
    }
    GError* error = nullptr;
    gssize n = g_socket_receive_with_blocking(
        socket, reinterpret_cast<gchar*>(at), size, FALSE, nullptr, &error);
    if (n < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
      g_error_free(error);
      continue;
    }
    if (error) {
      g_error_free(error);
    }
    if (n <= 0) {
      return false;  // the end of the stream, or an error
    }
    at += n;
    size -= static_cast<gsize>(n);
  }
  return true;
}

// Runs on a worker thread, one connection at a time.
void ServeConnection(GSocketConnection* connection, void*) {
  GSocket* socket = g_socket_connection_get_socket(connection);
  if (!PeerIsSameUser(socket)) {
    LOG(WARNING) << "Refused a relaunch connection from another user";
    return;
  }
  // A peer that stalls, or trickles its message a byte at a time, loses its
  // connection instead of holding one of the few threads: the whole message
  // has one deadline.
  g_socket_set_timeout(socket, ProcessSingleton::kIoTimeoutSeconds);
  const gint64 deadline = g_get_monotonic_time() +
                          ProcessSingleton::kIoTimeoutSeconds * G_USEC_PER_SEC;
  guint8 header[4];
  if (!ReceiveAllBefore(socket, header, sizeof(header), deadline)) {
    return;
  }
  gsize size = header[0] | (header[1] << 8) | (header[2] << 16) |
               (static_cast<gsize>(header[3]) << 24);
  if (size == 0 || size > kMaxMessage) {
    return;
  }
  std::vector<guint8> body(size);
  if (!ReceiveAllBefore(socket, body.data(), size, deadline)) {
    return;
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
  TsanRelease(hand_over);
  g_idle_add(DeliverHandOver, hand_over);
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

  // While another instance holds the folder, hand this start over to it. It
  // may still be starting (no socket yet) or ending (the lock is about to
  // go), so both are tried again until the time limit.
  const gint64 deadline =
      g_get_monotonic_time() + kTimeoutSeconds * G_USEC_PER_SEC;
  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_timeout(client, kIoTimeoutSeconds);
  Result result = kFailed;
  while (true) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      g_lock_fd = fd;
      g_folder = folder;
      RemoveStaleSocket(folder);
      result = kAcquired;
      break;
    }
    std::string socket_path = TrustedSocketPath(folder);
    if (!socket_path.empty()) {
      GSocketAddress* address = g_unix_socket_address_new(socket_path.c_str());
      GSocketConnection* connection = g_socket_client_connect(
          client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
      g_object_unref(address);
      if (connection) {
        bool sent =
            PeerIsSameUser(g_socket_connection_get_socket(connection)) &&
            SendHandOver(connection, argc, argv);
        g_object_unref(connection);
        if (sent) {
          result = kNotified;
          break;
        }
      }
    }
    if (g_get_monotonic_time() >= deadline) {
      break;
    }
    g_usleep(100 * 1000);
  }
  g_object_unref(client);
  if (result != kAcquired) {
    close(fd);
  }
  return result;
}

// static
void ProcessSingleton::StartListening() {
  if (g_lock_fd < 0 || g_service) {
    return;
  }
  g_socket_folder = MakeSocketFolder();
  if (g_socket_folder.empty()) {
    LOG(WARNING) << "Unable to make a private folder for relaunches";
    return;
  }
  std::string socket_path = g_socket_folder + "/" + kSocketName;
  GSocketAddress* address = g_unix_socket_address_new(socket_path.c_str());
  g_service =
      new BoundedSocketService(kMaxConnections, ServeConnection, nullptr);
  GError* error = nullptr;
  bool listening = g_socket_listener_add_address(
      g_service->listener(), address, G_SOCKET_TYPE_STREAM,
      G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error);
  g_object_unref(address);
  // Later starts find the socket through a link in the data folder.
  std::string link_path = LinkPath(g_folder);
  unlink(link_path.c_str());
  if (listening && symlink(socket_path.c_str(), link_path.c_str()) != 0) {
    LOG(WARNING) << "Unable to link " << link_path;
    g_socket_listener_close(g_service->listener());
    unlink(socket_path.c_str());
    listening = false;
  }
  if (!listening) {
    if (error) {
      LOG(WARNING) << "Unable to listen for relaunches: " << error->message;
      g_error_free(error);
    }
    g_service->Close();
    g_service = nullptr;
    rmdir(g_socket_folder.c_str());
    g_socket_folder.clear();
    return;
  }
  g_service->Start();
}

// static
void ProcessSingleton::Release() {
  if (g_service) {
    // Workers still reading finish on their own (each read has its time
    // limit).
    g_service->Close();
    g_service = nullptr;
    std::string socket_path = g_socket_folder + "/" + kSocketName;
    // The link goes only while it is still ours.
    char buffer[PATH_MAX];
    std::string link_path = LinkPath(g_folder);
    ssize_t n = readlink(link_path.c_str(), buffer, sizeof(buffer) - 1);
    if (n > 0 && std::string(buffer, static_cast<size_t>(n)) == socket_path) {
      unlink(link_path.c_str());
    }
    unlink(socket_path.c_str());
    rmdir(g_socket_folder.c_str());
    g_socket_folder.clear();
  }
  if (g_lock_fd >= 0) {
    flock(g_lock_fd, LOCK_UN);
    close(g_lock_fd);
    g_lock_fd = -1;
  }
}

}  // namespace cefcompat
