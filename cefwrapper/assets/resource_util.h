#ifndef CEFWRAPPER_ASSETS_RESOURCE_UTIL_H_
#define CEFWRAPPER_ASSETS_RESOURCE_UTIL_H_

#include <cstdint>
#include <string>

// Helpers of the app scheme resource handler. Sizes and positions are 64-bit
// so that files of 2 GiB and more are served whole.

// A file's size from stat(), or -1 when the query fails.
int64_t GetFileSize(const std::string& path);

// |text| without white space (space, \t, \n, \v, \f, \r) at either end.
std::string TrimWhitespace(const std::string& text);

// One byte range of a "Range" header; |first| and |last| are inclusive.
struct ByteRange {
  bool valid = false;
  uint64_t first = 0;
  uint64_t last = 0;
};

// Reads the first range of a "Range" header value ("bytes=N-M", "bytes=N-",
// "bytes=-N") against a file of |total| bytes. A range that reaches past the
// end of the file is not valid; it is never clamped.
ByteRange ParseRange(const std::string& value, uint64_t total);

#endif  // CEFWRAPPER_ASSETS_RESOURCE_UTIL_H_
