// Arbitrary Range values against sizes taken from the input: a valid answer
// must always lie inside the file.
#include <cstdint>
#include <cstring>
#include <string>

#include "cefwrapper/assets/resource_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t total = 0;
  if (size >= sizeof(total)) {
    memcpy(&total, data, sizeof(total));
    data += sizeof(total);
    size -= sizeof(total);
  }
  const std::string value(reinterpret_cast<const char*>(data), size);
  for (uint64_t file_size : {total, total >> 32, uint64_t{1000}}) {
    ByteRange range = ParseRange(TrimWhitespace(value), file_size);
    if (range.valid && (range.first > range.last || range.last >= file_size)) {
      __builtin_trap();
    }
  }
  return 0;
}
