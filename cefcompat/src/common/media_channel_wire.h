// The frames of a media channel: a socket between one media source of a web
// process and the browser process, over which the source asks for byte
// ranges of scheme URLs without going through either process's message
// queue. Both ends are built together, so the frames use native byte order.
#ifndef CEFCOMPAT_SRC_COMMON_MEDIA_CHANNEL_WIRE_H_
#define CEFCOMPAT_SRC_COMMON_MEDIA_CHANNEL_WIRE_H_

#include <cstdint>
#include <vector>

namespace cefcompat {

// What one range fetch found: what the browser end fetches and what the
// web end reads back from an answer.
struct MediaRange {
  int status = -1;         // the handler's HTTP status; -1: no handler, failed
  int64_t total = -1;      // the resource's size, -1 if unknown
  std::vector<char> data;  // from the range's first byte, at most its length
};

// A request: this header, then |url_length| bytes of URL.
struct MediaChannelRequest {
  uint32_t id;  // echoed in the answer
  uint32_t url_length;
  int64_t offset;
  int64_t length;
};

// The answer to request |id|: this header, then |size| bytes from the
// range's first byte. Requests are answered in order.
struct MediaChannelAnswer {
  uint32_t id;
  int32_t status;  // the handler's HTTP status; -1: no handler, failed
  int64_t total;   // the resource's size, -1 if unknown
  uint64_t size;
};

// Longer URLs end the channel; nothing a page can load comes near this.
constexpr uint32_t kMaxMediaChannelUrl = 1 << 20;

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_COMMON_MEDIA_CHANNEL_WIRE_H_
