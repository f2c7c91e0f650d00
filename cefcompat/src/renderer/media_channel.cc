// A media channel's web-process end; see media_channel.h.

#include "src/renderer/media_channel.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace cefcompat {

// Sends byte-range requests over a socket and gathers the answers into a MediaRange. Fetch splits
// a long range into parts; FetchPart sends one request under a new id, then reads pieces, each a
// header and a body, until one is marked last. The position in the incoming stream is kept in
// members, so the call after a cancelled one resumes mid-piece and drops stale bytes by their id.
// Once broken_ is set it stays set, and Fetch refuses further work.
MediaChannel::MediaChannel(int fd) {
  socket_ = g_socket_new_from_fd(fd, nullptr);
  if (socket_) {
    g_socket_set_blocking(socket_, TRUE);
  } else {
    // A failed g_socket_new_from_fd leaves the descriptor with the caller; after a successful one
    // the GSocket closes it.
    close(fd);
    broken_ = true;
  }
}

MediaChannel::~MediaChannel() {
  if (socket_) {
    g_object_unref(socket_);
  }
}

// Loops because a stream socket may take only part of the bytes: if 60 of 100 are accepted, the
// next round sends the last 40.
MediaChannel::Result MediaChannel::Send(const std::vector<char>& bytes,
                                        GCancellable* cancellable) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    GError* error = nullptr;
    gssize n = g_socket_send(socket_, bytes.data() + sent, bytes.size() - sent,
                             cancellable, &error);
    if (n < 0) {
      bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      g_error_free(error);
      // Half a request would leave the browser end reading garbage.
      if (cancelled && sent == 0) {
        return Result::kCancelled;
      }
      broken_ = true;
      return Result::kBroken;
    }
    sent += static_cast<size_t>(n);
  }
  return Result::kOk;
}

MediaChannel::Result MediaChannel::ReadSome(char* into,
                                            size_t size,
                                            GCancellable* cancellable,
                                            size_t* got) {
  GError* error = nullptr;
  gssize n = g_socket_receive(socket_, into, size, cancellable, &error);
  if (n > 0) {
    *got = static_cast<size_t>(n);
    return Result::kOk;
  }
  // A cancelled receive took no bytes, so the stream position still holds and broken_ stays clear.
  if (n < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return Result::kCancelled;
  }
  if (error) {
    g_error_free(error);
  }
  broken_ = true;  // end of stream or a socket error
  return Result::kBroken;
}

MediaChannel::Result MediaChannel::Fetch(const std::string& url,
                                         int64_t offset,
                                         int64_t length,
                                         GCancellable* cancellable,
                                         MediaRange* out) {
  if (broken_) {
    return Result::kBroken;
  }
  // Refused before anything is sent: the result is kBroken, yet broken_ stays clear and |out| is
  // left untouched.
  if (url.size() > kMaxMediaChannelUrl || length < 0) {
    return Result::kBroken;
  }
  out->data.clear();
  // The browser end answers kMaxMediaChannelRange at most: longer ranges
  // are asked for in parts, until one comes back short (the body ended).
  int64_t part = std::min(length, kMaxMediaChannelRange);
  for (;;) {
    size_t before = out->data.size();
    // Each part starts right after the bytes gathered so far, so two and a half times the maximum
    // goes out as two full parts and a half one.
    Result r = FetchPart(url, offset + static_cast<int64_t>(before), part,
                         cancellable, out);
    if (r != Result::kOk) {
      return r;
    }
    int64_t done = static_cast<int64_t>(out->data.size());
    if (done >= length ||
        static_cast<int64_t>(out->data.size() - before) < part ||
        (out->status != 200 && out->status != 206)) {
      return Result::kOk;
    }
    part = std::min(length - done, kMaxMediaChannelRange);
  }
}

MediaChannel::Result MediaChannel::FetchPart(const std::string& url,
                                             int64_t offset,
                                             int64_t length,
                                             GCancellable* cancellable,
                                             MediaRange* out) {
  MediaChannelRequest request{++last_id_, static_cast<uint32_t>(url.size()),
                              offset, length};
  std::vector<char> bytes(sizeof(request) + url.size());
  memcpy(bytes.data(), &request, sizeof(request));
  memcpy(bytes.data() + sizeof(request), url.data(), url.size());
  Result sent = Send(bytes, cancellable);
  if (sent != Result::kOk) {
    return sent;
  }
  const size_t start = out->data.size();
  // Pieces of answers to earlier, cancelled requests come first: skip them.
  char skip[16384];
  for (;;) {
    // A complete header left by a cancelled call skips this block, and its body is drained below;
    // a partly read header is completed from answer_got_ on.
    if (answer_got_ < sizeof(answer_)) {
      size_t got = 0;
      Result r = ReadSome(reinterpret_cast<char*>(&answer_) + answer_got_,
                          sizeof(answer_) - answer_got_, cancellable, &got);
      if (r != Result::kOk) {
        return r;
      }
      answer_got_ += got;
      if (answer_got_ < sizeof(answer_)) {
        continue;
      }
      body_left_ = answer_.size;
      if (answer_.size > kMediaChannelPiece) {
        broken_ = true;
        return Result::kBroken;
      }
      if (answer_.id == request.id) {
        size_t have = out->data.size() - start;
        // Checked before the resize, so a size from the wire cannot grow the data past |length|.
        // It also keeps |have| within |length|, so the subtraction cannot wrap.
        if (answer_.size > static_cast<uint64_t>(length) - have) {
          broken_ = true;  // more than was asked for
          return Result::kBroken;
        }
        out->status = answer_.status;
        out->total = answer_.total;
        out->data.resize(out->data.size() + answer_.size);
      }
    }
    if (answer_.id != request.id) {
      while (body_left_ > 0) {
        size_t got = 0;
        Result r = ReadSome(
            skip,
            static_cast<size_t>(std::min<uint64_t>(body_left_, sizeof(skip))),
            cancellable, &got);
        if (r != Result::kOk) {
          return r;
        }
        body_left_ -= got;
      }
      answer_got_ = 0;
      continue;
    }
    while (body_left_ > 0) {
      size_t got = 0;
      // The buffer already has room for the whole piece. With 1000 bytes before a piece of 400,
      // reading starts at 1400 - 400 = 1000; after 150 more bytes it goes on at 1400 - 250 = 1150.
      size_t at = out->data.size() - static_cast<size_t>(body_left_);
      Result r = ReadSome(out->data.data() + at,
                          static_cast<size_t>(body_left_), cancellable, &got);
      if (r != Result::kOk) {
        return r;  // a cancelled rest is skipped by the next call
      }
      body_left_ -= got;
    }
    answer_got_ = 0;
    if (answer_.last) {
      return Result::kOk;
    }
  }
}

}  // namespace cefcompat
