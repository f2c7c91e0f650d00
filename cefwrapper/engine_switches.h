#ifndef CEFWRAPPER_ENGINE_SWITCHES_H_
#define CEFWRAPPER_ENGINE_SWITCHES_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A command-line switch and its value (empty for a switch without one).
using EngineSwitch = std::pair<std::string, std::string>;

// Chromium's switches for "hardware-acceleration": "off" turns the GPU off
// for drawing and compositing, "on" uses it even where the engine's list of
// bad GPUs would not, "auto" leaves the engine to decide.
std::vector<EngineSwitch> GpuSwitches(const std::string& hardware_acceleration);

// The page's memory limit in MB: |configured_mb| when set (> 0), else half
// the machine's memory, at least 256 MB and at most 4096 MB. Half leaves the
// rest to the desktop, the X server and the program's other processes on a
// 1-2 GB board, so that the engine ends the page before the kernel's
// out-of-memory killer ends any process it picks; 4096 MB is V8's own heap
// limit on 64-bit machines, which no page can pass anyway.
int32_t MemoryLimitMb(int32_t configured_mb, uint64_t machine_bytes);

// V8's heap limit, which CEF's renderer honours and by which an engine
// without a heap limit of its own bounds the page's whole process.
std::vector<EngineSwitch> MemorySwitches(int32_t limit_mb);

#endif  // CEFWRAPPER_ENGINE_SWITCHES_H_
