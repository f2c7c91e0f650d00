// The media source's read cache; see media_read_cache.h.

#include "src/renderer/media_read_cache.h"

#include <algorithm>

namespace cefcompat {

// Serves small reads from one kept span and fetches a new block-aligned span when the wanted bytes
// are not all inside it. Large or out-of-range reads go straight to |fetch| and leave the span
// alone. A failed fetch empties the cache.
MediaChannel::Result MediaReadCache::Read(int64_t offset,
                                          int64_t length,
                                          int64_t size,
                                          const Fetcher& fetch,
                                          MediaRange* out) {
  if (length <= 0 || length > kSmallRead || offset < 0 || offset >= size) {
    return fetch(offset, length, out);
  }
  const int64_t end = std::min(offset + length, size);
  const int64_t cached_end = start_ + static_cast<int64_t>(data_.size());
  if (data_.empty() || offset < start_ || end > cached_end) {
    // Rounds outwards to whole blocks: 8500 bytes from 130000 end at 138500, so the span is 65536
    // to 196608, two blocks.
    const int64_t span_start = offset - offset % kBlock;
    const int64_t span_end =
        std::min(size, (end + kBlock - 1) / kBlock * kBlock);
    MediaRange span;
    MediaChannel::Result result =
        fetch(span_start, span_end - span_start, &span);
    if (result != MediaChannel::Result::kOk ||
        (span.status != 200 && span.status != 206) ||
        static_cast<int64_t>(span.data.size()) <= offset - span_start) {
      // Failures and answers without the bytes asked for are not kept, and
      // give no bytes.
      Clear();
      out->status = span.status;
      out->total = span.total;
      out->data.clear();
      return result;
    }
    start_ = span_start;
    data_ = std::move(span.data);
    status_ = span.status;
    total_ = span.total;
  }
  const int64_t from = offset - start_;
  // A body shorter than the span cuts the read short. At least one byte remains, since the check
  // above rejects data that ends at or before |offset|.
  const int64_t to = std::min(end - start_, static_cast<int64_t>(data_.size()));
  out->status = status_;
  out->total = total_;
  out->data.assign(data_.begin() + from, data_.begin() + to);
  return MediaChannel::Result::kOk;
}

void MediaReadCache::Clear() {
  start_ = 0;
  data_.clear();
  status_ = -1;
  total_ = -1;
}

}  // namespace cefcompat
