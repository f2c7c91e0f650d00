// Answers the web processes' media range requests: a byte range of a
// custom-scheme URL, fetched through the scheme's registered factory and
// handler with a Range header, so that media take the same lookup as every
// other request of the scheme.
#ifndef CEFCOMPAT_SRC_BROWSER_MEDIA_RANGE_FETCHER_H_
#define CEFCOMPAT_SRC_BROWSER_MEDIA_RANGE_FETCHER_H_

#include <webkit2/webkit2.h>

namespace cefcompat {

// Fetches the range that |message| (a media request, "(sxx)": URL, offset,
// length) asks for and replies to it with status, total size and bytes.
// UI thread.
void HandleMediaRequest(WebKitUserMessage* message);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_MEDIA_RANGE_FETCHER_H_
