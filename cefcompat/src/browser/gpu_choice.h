// How much of the GPU WebKit may use, from the program's Chromium switches
// ("disable-gpu", "disable-gpu-compositing", "ignore-gpu-blocklist"), the
// board and the user's own WebKit variables.
#ifndef CEFCOMPAT_SRC_BROWSER_GPU_CHOICE_H_
#define CEFCOMPAT_SRC_BROWSER_GPU_CHOICE_H_

#include <string>

namespace cefcompat {

// Where the kernel names the board (device-tree systems such as ARM boards).
extern const char kBoardModelPath[];

enum class GpuPolicy {
  kEngineDefault,  // WebKit's own (hardware acceleration where it can)
  kAlways,         // WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
  kNever,          // WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
};

struct GpuInputs {
  bool disable_gpu = false;           // either of the two "disable" switches
  bool ignore_gpu_blocklist = false;  // the program insists on the GPU
  std::string board_model;            // as read from kBoardModelPath
  // The user set WEBKIT_DISABLE_DMABUF_RENDERER / _COMPOSITING_MODE.
  bool user_set_dmabuf = false;
  bool user_set_compositing = false;
};

struct GpuChoice {
  GpuPolicy policy = GpuPolicy::kEngineDefault;
  bool disable_dmabuf = false;  // WEBKIT_DISABLE_DMABUF_RENDERER=1
};

GpuChoice ChooseGpu(const GpuInputs& inputs);

// Raspberry Pi boards show a blank or garbled window with WebKit's DMA-BUF
// renderer on their GPU driver.
bool IsRaspberryPiModel(const std::string& model);

// The model text without its trailing NULs; empty when there is no file.
std::string ReadBoardModel(const std::string& path);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_GPU_CHOICE_H_
