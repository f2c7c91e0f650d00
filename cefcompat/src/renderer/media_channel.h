// The web process's end of a media channel (see media_channel_wire.h): a
// blocking client for one media source's streaming thread, so that a range
// goes straight to the browser process and back instead of through the web
// process's main thread, which is busiest exactly when media seek.
#ifndef CEFCOMPAT_SRC_RENDERER_MEDIA_CHANNEL_H_
#define CEFCOMPAT_SRC_RENDERER_MEDIA_CHANNEL_H_

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/common/media_channel_wire.h"

namespace cefcompat {

class MediaChannel {
 public:
  enum class Result {
    kOk,
    kCancelled,  // |cancellable| was cancelled; the channel stays usable
    kBroken,     // the browser end is gone or spoke out of turn
  };

  // Takes |fd|, a connected stream socket.
  explicit MediaChannel(int fd);
  ~MediaChannel();
  MediaChannel(const MediaChannel&) = delete;
  MediaChannel& operator=(const MediaChannel&) = delete;

  // Asks for |length| bytes of |url| from |offset| and waits for them. One
  // call at a time, from any thread. A call cut short by |cancellable|
  // leaves the rest of its answer on the socket for the next call to skip.
  // |out| gets fewer bytes only where the body ends.
  Result Fetch(const std::string& url,
               int64_t offset,
               int64_t length,
               GCancellable* cancellable,
               MediaRange* out);

 private:
  // One request of kMaxMediaChannelRange at most; appends to |out->data|.
  Result FetchPart(const std::string& url,
                   int64_t offset,
                   int64_t length,
                   GCancellable* cancellable,
                   MediaRange* out);
  Result Send(const std::vector<char>& bytes, GCancellable* cancellable);
  // Reads up to |size| bytes; kOk with |*got| > 0, or why not.
  Result ReadSome(char* into,
                  size_t size,
                  GCancellable* cancellable,
                  size_t* got);

  GSocket* socket_ = nullptr;  // owned; blocking
  uint32_t last_id_ = 0;
  // Where the socket's incoming stream stands between calls.
  MediaChannelAnswer answer_{};
  size_t answer_got_ = 0;   // bytes of |answer_| read so far
  uint64_t body_left_ = 0;  // bytes of the current piece unread
  bool broken_ = false;
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_RENDERER_MEDIA_CHANNEL_H_
