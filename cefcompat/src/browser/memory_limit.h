// The memory limit of the web and network processes. A CEF program bounds a
// page's memory with V8's heap switch ("js-flags=--max-old-space-size=<MB>");
// WebKit has no heap limit of its own but watches each process's whole
// footprint, so that footprint is held to the same number of megabytes.
#ifndef CEFCOMPAT_SRC_BROWSER_MEMORY_LIMIT_H_
#define CEFCOMPAT_SRC_BROWSER_MEMORY_LIMIT_H_

#include <string>

#include <webkit2/webkit2.h>

namespace cefcompat {

// The last --max-old-space-size (or --max_old_space_size) in a "js-flags"
// value, in MB; 0 when there is none or it is not a positive number.
int MemoryLimitFromJsFlags(const std::string& js_flags);

// Settings that end a process once its footprint passes |limit_mb| (WebKit
// then reports it as having exceeded the memory limit) and free caches well
// before. Owned by the caller (webkit_memory_pressure_settings_free).
WebKitMemoryPressureSettings* NewMemoryPressureSettings(int limit_mb);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_MEMORY_LIMIT_H_
