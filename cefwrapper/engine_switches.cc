/*
 * Turns configured settings and the machine's memory size into engine command-line switches,
 * without applying them itself.
 */
#include "cefwrapper/engine_switches.h"

#include <algorithm>

std::vector<EngineSwitch> GpuSwitches(
    const std::string& hardware_acceleration) {
  if (hardware_acceleration == "off") {
    return {{"disable-gpu", ""}, {"disable-gpu-compositing", ""}};
  }
  if (hardware_acceleration == "on") {
    return {{"ignore-gpu-blocklist", ""}};
  }
  return {};
}

int32_t MemoryLimitMb(int32_t configured_mb, uint64_t machine_bytes) {
  if (configured_mb > 0) {
    return configured_mb;
  }
  constexpr uint64_t kLeast = 256;
  constexpr uint64_t kMost = 4096;
  const uint64_t half_mb = machine_bytes / 2 / (1024 * 1024);
  // 1 GiB gives 512 and 16 GiB gives 8192, cut to 4096; 0 bytes gives 256. Clamping first keeps
  // the cast within int32_t.
  return static_cast<int32_t>(std::clamp(half_mb, kLeast, kMost));
}

std::vector<EngineSwitch> MemorySwitches(int32_t limit_mb) {
  return {{"js-flags", "--max-old-space-size=" + std::to_string(limit_mb)}};
}
