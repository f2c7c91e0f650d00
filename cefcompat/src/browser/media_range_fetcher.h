// Answers the web processes' media range requests: a byte range of a
// custom-scheme URL, fetched through the scheme's registered factory and
// handler with a Range header, so that media take the same lookup as every
// other request of the scheme.
#ifndef CEFCOMPAT_SRC_BROWSER_MEDIA_RANGE_FETCHER_H_
#define CEFCOMPAT_SRC_BROWSER_MEDIA_RANGE_FETCHER_H_

#include <cstdint>
#include <functional>
#include <string>

#include "src/common/media_channel_wire.h"

namespace cefcompat {

// Fetches |length| bytes of |url| from |offset| through the handler of the
// factory registered for it. |done| runs once, on the UI thread, possibly
// before this returns. UI thread.
void FetchMediaRange(const std::string& url,
                     int64_t offset,
                     int64_t length,
                     std::function<void(MediaRange)> done);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_MEDIA_RANGE_FETCHER_H_
