/*
 * Checks how the graphics setting and the memory limit become lists of Chromium switches, and how
 * the limit is chosen when the app sets none.
 */
#include "cefwrapper/engine_switches.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineSwitchesTest, HardwareAccelerationAsChromiumSwitches) {
  const std::vector<EngineSwitch> off = {{"disable-gpu", ""},
                                         {"disable-gpu-compositing", ""}};
  const std::vector<EngineSwitch> on = {{"ignore-gpu-blocklist", ""}};
  EXPECT_EQ(off, GpuSwitches("off"));
  EXPECT_EQ(on, GpuSwitches("on"));
  EXPECT_TRUE(GpuSwitches("auto").empty());
}

TEST(EngineSwitchesTest, MemoryLimitFromTheKeyOrTheMachine) {
  constexpr uint64_t kGiB = 1024ull * 1024 * 1024;
  const struct {
    int32_t configured;
    uint64_t machine;
    int32_t expected;
  } cases[] = {
      {0, 1 * kGiB, 512},   // a 1 GB board
      {0, 2 * kGiB, 1024},  // a 2 GB board
      {0, 4 * kGiB, 2048},
      {0, 24 * kGiB, 4096},  // a desktop: V8's own ceiling
      {0, 256ull * 1024 * 1024, 256},
      {0, 0, 256},           // unknown
      {300, 1 * kGiB, 300},  // the app's own wins, either way
      {8192, 2 * kGiB, 8192},
  };
  // With nothing configured, the rows follow half the machine's memory in MB, kept between 256 and
  // 4096: 24 GiB would give 12288 and is cut to 4096, while 256 MiB would give 128 and is raised
  // to 256.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.configured << " " << c.machine);
    EXPECT_EQ(c.expected, MemoryLimitMb(c.configured, c.machine));
  }
  // The heap limit is a V8 flag, so it travels as the value of the js-flags switch.
  const std::vector<EngineSwitch> expected = {
      {"js-flags", "--max-old-space-size=512"}};
  EXPECT_EQ(expected, MemorySwitches(512));
}

}  // namespace
