// Small reads of a media resource, served from the last block fetched.
//
// Demuxers read in small pieces (Ogg's 8500 bytes, a few hundred bytes of
// an index), often the same place twice or just behind the last read, and a
// seek is a string of such reads one after the other. Each read that goes to
// the browser is a round trip; a read inside the last block fetched is none.
#ifndef CEFCOMPAT_SRC_RENDERER_MEDIA_READ_CACHE_H_
#define CEFCOMPAT_SRC_RENDERER_MEDIA_READ_CACHE_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "src/common/media_channel_wire.h"
#include "src/renderer/media_channel.h"

namespace cefcompat {

class MediaReadCache {
 public:
  // The cache holds the span of whole blocks (two at most) around the last
  // read of at most kSmallRead bytes that it could not serve. Longer reads
  // (a demuxer's seek takes about 60 KiB at each place it tries) go as they
  // are: a block around them would be fetched for nothing.
  static constexpr int64_t kBlock = 64 * 1024;
  static constexpr int64_t kSmallRead = 16 * 1024;

  // Gets |length| bytes from |offset| from the browser.
  using Fetcher = std::function<
      MediaChannel::Result(int64_t offset, int64_t length, MediaRange* out)>;

  // Reads |length| bytes from |offset| of a resource of |size| bytes into
  // |out|: from the cache, or through |fetch| (a small read fetches the
  // blocks around it and keeps them; a longer one is passed on as it is).
  // The cache keeps only answers with content (200 or 206).
  MediaChannel::Result Read(int64_t offset,
                            int64_t length,
                            int64_t size,
                            const Fetcher& fetch,
                            MediaRange* out);

  // Forgets what was fetched (the resource may change between two starts).
  void Clear();

 private:
  int64_t start_ = 0;       // offset of |data_|'s first byte
  std::vector<char> data_;  // empty: nothing cached
  int status_ = -1;         // of the answer that filled |data_|
  int64_t total_ = -1;
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_RENDERER_MEDIA_READ_CACHE_H_
