// The web processes' memory limit as a CEF program states it.

#include "src/browser/memory_limit.h"

#include <gtest/gtest.h>

namespace {

// The cases fix the parsing rules: dashes and underscores count alike, other flags around the
// switch are ignored, and the last of several wins (100 then 200 gives 200). The result is 0 when
// the switch is absent or its value is empty, zero, negative, followed by other characters or too
// large.
TEST(MemoryLimitTest, FromTheHeapSwitch) {
  const struct {
    const char* js_flags;
    int expected;
  } cases[] = {
      {"", 0},
      {"--max-old-space-size=512", 512},
      {"--max_old_space_size=768", 768},
      {"--expose-gc --max-old-space-size=300 --no-lazy", 300},
      {"--max-old-space-size=100 --max-old-space-size=200", 200},
      {"--max-old-space-size=0", 0},
      {"--max-old-space-size=-5", 0},
      {"--max-old-space-size=12x", 0},
      {"--max-old-space-size=", 0},
      {"--max-old-space-size=99999999999999", 0},
      {"--max-semi-space-size=64", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.js_flags);
    EXPECT_EQ(c.expected, cefcompat::MemoryLimitFromJsFlags(c.js_flags));
  }
}

TEST(MemoryLimitTest, SettingsEndTheProcessAtTheLimit) {
  WebKitMemoryPressureSettings* settings =
      cefcompat::NewMemoryPressureSettings(384);
  // WebKit takes the limit in megabytes and the thresholds as fractions of it, so 1.0 ends the
  // process at 384 MB.
  EXPECT_EQ(384u, webkit_memory_pressure_settings_get_memory_limit(settings));
  EXPECT_DOUBLE_EQ(
      1.0, webkit_memory_pressure_settings_get_kill_threshold(settings));
  // Caches are freed before the end.
  EXPECT_LT(webkit_memory_pressure_settings_get_strict_threshold(settings),
            1.0);
  EXPECT_LE(webkit_memory_pressure_settings_get_poll_interval(settings), 5.0);
  webkit_memory_pressure_settings_free(settings);
}

}  // namespace
