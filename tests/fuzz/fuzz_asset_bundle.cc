// Feeds arbitrary bytes to the bundle reader through a memory stream.
#include <cstdint>
#include <cstdio>
#include <exception>

#include "cefwrapper/assets/asset_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // fmemopen wants at least one byte; the reader never passes |size|.
  static char spare = 0;
  void* buffer = size ? const_cast<uint8_t*>(data) : static_cast<void*>(&spare);
  FILE* stream = fmemopen(buffer, size ? size : 1, "rb");
  if (!stream) {
    return 0;
  }
  AssetBundle bundle;
  try {
    bundle.OpenFile(stream, size);
  } catch (const std::exception&) {
    // Every refusal is an exception; what is left must still be consistent.
  }
  for (const auto& [name, entry] : bundle.files()) {
    EntryInfo info = bundle.Find(name);
    if (!info.found || info.size != entry.size ||
        info.offset > UINT64_MAX - info.size) {
      __builtin_trap();
    }
  }
  bundle.Find("index.html");
  bundle.Clear();
  fclose(stream);
  return 0;
}
