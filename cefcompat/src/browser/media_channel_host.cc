// Media channels' browser end; see media_channel_host.h.

#include "src/browser/media_channel_host.h"

#include <gio/gunixfdlist.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/browser/media_range_fetcher.h"
#include "src/common/media_channel_wire.h"
#include "src/common/value_codec.h"

namespace cefcompat {

namespace {

// Open channels: counted up on the UI thread when one is made, down on the
// IO thread when it ends.
std::atomic<int> g_channels{0};

// One channel, served on the IO thread (its GIO operations complete on that
// thread's loop, and the handler runs there too): a seek waits for no other
// thread, however busy the UI thread is. Each pending GIO operation holds a
// reference, so the channel lives until its socket ends and no operation is
// left. IO thread only.
class ChannelHost : public std::enable_shared_from_this<ChannelHost> {
 public:
  explicit ChannelHost(GIOStream* stream) : stream_(stream) {}
  ~ChannelHost() {
    g_io_stream_close(stream_, nullptr, nullptr);
    g_object_unref(stream_);
    --g_channels;
  }

  void ReadRequest() {
    g_input_stream_read_all_async(
        g_io_stream_get_input_stream(stream_), &request_, sizeof(request_),
        G_PRIORITY_DEFAULT, nullptr, OnRequest, Hold());
  }

 private:
  using Holder = std::shared_ptr<ChannelHost>;

  gpointer Hold() { return new Holder(shared_from_this()); }

  static Holder Release(gpointer data) {
    std::unique_ptr<Holder> holder(static_cast<Holder*>(data));
    return *holder;
  }

  // False when the read ended early: the web end has gone.
  static bool ReadDone(GObject* source, GAsyncResult* result, size_t want) {
    gsize got = 0;
    gboolean ok = g_input_stream_read_all_finish(G_INPUT_STREAM(source), result,
                                                 &got, nullptr);
    return ok && got == want;
  }

  static void OnRequest(GObject* source, GAsyncResult* result, gpointer data) {
    Holder self = Release(data);
    if (!ReadDone(source, result, sizeof(self->request_)) ||
        self->request_.url_length > kMaxMediaChannelUrl) {
      return;  // dropped: the last reference closes the socket
    }
    self->url_.assign(self->request_.url_length, '\0');
    if (self->url_.empty()) {
      self->Fetch();
      return;
    }
    g_input_stream_read_all_async(G_INPUT_STREAM(source), self->url_.data(),
                                  self->url_.size(), G_PRIORITY_DEFAULT,
                                  nullptr, OnUrl, self->Hold());
  }

  static void OnUrl(GObject* source, GAsyncResult* result, gpointer data) {
    Holder self = Release(data);
    if (ReadDone(source, result, self->url_.size())) {
      self->Fetch();
    }
  }

  void Fetch() {
    Holder self = shared_from_this();
    FetchMediaRange(
        url_, request_.offset, std::min(request_.length, kMaxMediaChannelRange),
        [self](const MediaPiece& piece, std::function<void()> more) {
          self->Answer(piece, std::move(more));
        });
  }

  // Writes |piece|; the next one is read from the handler only once this
  // write has completed.
  void Answer(const MediaPiece& piece, std::function<void()> more) {
    more_ = std::move(more);
    last_ = piece.last;
    answer_ = MediaChannelAnswer{request_.id, piece.status, piece.total,
                                 static_cast<uint32_t>(piece.size),
                                 piece.last ? 1u : 0u};
    out_[0] = {&answer_, sizeof(answer_)};
    out_[1] = {piece.data, piece.size};
    g_output_stream_writev_all_async(
        g_io_stream_get_output_stream(stream_), out_, piece.size == 0 ? 1 : 2,
        G_PRIORITY_DEFAULT, nullptr, OnWritten, Hold());
  }

  static void OnWritten(GObject* source, GAsyncResult* result, gpointer data) {
    Holder self = Release(data);
    std::function<void()> more = std::move(self->more_);
    self->more_ = nullptr;
    if (!g_output_stream_writev_all_finish(G_OUTPUT_STREAM(source), result,
                                           nullptr, nullptr)) {
      return;  // the web end has gone; dropping |more| ends the fetch
    }
    if (self->last_) {
      self->ReadRequest();
    } else if (more) {
      more();
    }
  }

  GIOStream* stream_;  // owned
  MediaChannelRequest request_{};
  std::string url_;
  MediaChannelAnswer answer_{};  // the piece being written, and its bytes
  GOutputVector out_[2];
  bool last_ = false;
  std::function<void()> more_;  // reads the next piece once this is written
};

// Serves the browser's end |fd| of a channel. IO thread.
void ServeChannel(int fd) {
  GSocket* socket = g_socket_new_from_fd(fd, nullptr);
  if (!socket) {
    close(fd);
    --g_channels;
    return;
  }
  GSocketConnection* connection =
      g_socket_connection_factory_create_connection(socket);
  g_object_unref(socket);
  std::make_shared<ChannelHost>(G_IO_STREAM(connection))->ReadRequest();
}

}  // namespace

int OpenMediaChannel() {
  if (++g_channels > kMaxMediaChannels) {
    --g_channels;
    return -1;  // the media element fails to open, as for a missing file
  }
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    --g_channels;
    return -1;
  }
  if (!CefPostTask(TID_IO, base::BindOnce(&ServeChannel, fds[0]))) {
    close(fds[0]);
    close(fds[1]);
    --g_channels;
    return -1;
  }
  return fds[1];
}

void HandleMediaChannelRequest(WebKitUserMessage* message) {
  int fd = OpenMediaChannel();
  GUnixFDList* fds =
      fd >= 0 ? g_unix_fd_list_new_from_array(&fd, 1) : g_unix_fd_list_new();
  webkit_user_message_send_reply(message, webkit_user_message_new_with_fd_list(
                                              kMediaChannelName, nullptr, fds));
  g_object_unref(fds);
}

}  // namespace cefcompat
