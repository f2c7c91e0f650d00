// See memory_limit.h.

#include "src/browser/memory_limit.h"

#include <cstdlib>
#include <sstream>

namespace cefcompat {

namespace {

// WebKit measures a process's footprint at this interval (its default is
// 30 s, in which a page that allocates quickly can bring the kernel's
// out-of-memory killer, which picks any process, before WebKit acts).
// Measuring reads the process's memory map, so not much more often.
constexpr double kPollSeconds = 2.0;
// Ended at the limit itself; WebKit's own defaults free caches from a third
// and from half of it.
constexpr double kKillThreshold = 1.0;

}  // namespace

int MemoryLimitFromJsFlags(const std::string& js_flags) {
  int limit = 0;
  std::istringstream flags(js_flags);
  std::string flag;
  while (flags >> flag) {
    for (const char* name :
         {"--max-old-space-size=", "--max_old_space_size="}) {
      if (flag.rfind(name, 0) != 0) {
        continue;
      }
      const std::string digits =
          flag.substr(std::char_traits<char>::length(name));
      char* end = nullptr;
      const long value = std::strtol(digits.c_str(), &end, 10);
      const bool whole = !digits.empty() && end && *end == '\0';
      limit = (whole && value > 0 && value <= (1L << 30))
                  ? static_cast<int>(value)
                  : 0;
    }
  }
  return limit;
}

WebKitMemoryPressureSettings* NewMemoryPressureSettings(int limit_mb) {
  WebKitMemoryPressureSettings* settings =
      webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(
      settings, static_cast<guint>(limit_mb));
  webkit_memory_pressure_settings_set_kill_threshold(settings, kKillThreshold);
  webkit_memory_pressure_settings_set_poll_interval(settings, kPollSeconds);
  return settings;
}

}  // namespace cefcompat
