// The frames of a media channel: a socket between one media source of a web
// process and the browser process, over which the source asks for byte
// ranges of scheme URLs without going through either process's message
// queue. Both ends are built together, so the frames use native byte order.
#ifndef CEFCOMPAT_SRC_COMMON_MEDIA_CHANNEL_WIRE_H_
#define CEFCOMPAT_SRC_COMMON_MEDIA_CHANNEL_WIRE_H_

#include <cstdint>
#include <vector>

namespace cefcompat {

// What one range fetch found, as the web end reads it back.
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
  int64_t length;  // the browser end answers kMaxMediaChannelRange at most
};

// One piece of the answer to request |id|: this header, then |size| bytes.
// An answer is one or more pieces, the last one marked; requests are
// answered in order. The browser end reads the next piece from the handler
// only once the previous one has been written, so a channel holds one piece
// however long the range or however slowly the web end reads.
struct MediaChannelAnswer {
  uint32_t id;
  int32_t status;  // the handler's HTTP status; -1: no handler, failed
  int64_t total;   // the resource's size, -1 if unknown
  uint32_t size;   // at most kMediaChannelPiece
  uint32_t last;   // 1 on the answer's last piece
};

constexpr uint32_t kMediaChannelPiece = 64 * 1024;

// Longer requests get this many bytes; the web end asks for the rest in
// further requests. The media source asks for 256 KiB at a time, demuxers
// for a few MiB at most (a file's index).
constexpr int64_t kMaxMediaChannelRange = 4 << 20;

// Open channels at once, over all web processes (the request for a channel
// does not say which process sent it). One per playing media element.
constexpr int kMaxMediaChannels = 128;

// Longer URLs end the channel; nothing a page can load comes near this.
constexpr uint32_t kMaxMediaChannelUrl = 1 << 20;

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_COMMON_MEDIA_CHANNEL_WIRE_H_
