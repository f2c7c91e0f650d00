// Answers the web processes' media range requests: a byte range of a
// custom-scheme URL, fetched through the scheme's registered factory and
// handler with a Range header, so that media take the same lookup as every
// other request of the scheme.
#ifndef CEFCOMPAT_SRC_BROWSER_MEDIA_RANGE_FETCHER_H_
#define CEFCOMPAT_SRC_BROWSER_MEDIA_RANGE_FETCHER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace cefcompat {

// One piece of a range as it is read from the handler.
struct MediaPiece {
  int status = -1;     // the handler's HTTP status; -1: no handler, failed
  int64_t total = -1;  // the resource's size, -1 if unknown
  const char* data = nullptr;  // valid until the sink calls or drops |more|
  size_t size = 0;             // at most kMediaChannelPiece
  bool last = false;           // nothing follows
};

// Gets each piece in order. After a piece that is not the last, the fetch
// waits until |more| is called (from the calling thread's loop, not from
// inside the sink); dropping |more| uncalled ends the fetch and cancels the
// handler. After the last piece, |more| does nothing. So whoever forwards the
// pieces decides the pace, and no more than two pieces are ever held (the
// one handed over, and the next, read ahead on the IO thread).
using MediaPieceSink =
    std::function<void(const MediaPiece& piece, std::function<void()> more)>;

// Fetches |length| bytes of |url| from |offset| through the handler of the
// factory registered for it. The first piece may reach |sink| before this
// returns. UI or IO thread: |sink| is called on the same thread; the factory
// and handler run on the IO thread (a fetch started there waits for no
// other thread).
void FetchMediaRange(const std::string& url,
                     int64_t offset,
                     int64_t length,
                     MediaPieceSink sink);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_MEDIA_RANGE_FETCHER_H_
