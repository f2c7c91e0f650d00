// See gpu_choice.h.

#include "src/browser/gpu_choice.h"

#include <fstream>
#include <iterator>

namespace cefcompat {

const char kBoardModelPath[] = "/proc/device-tree/model";

GpuChoice ChooseGpu(const GpuInputs& inputs) {
  GpuChoice choice;
  // The user's variables decide what they name; the policy would otherwise
  // override WEBKIT_DISABLE_COMPOSITING_MODE in either direction.
  if (!inputs.user_set_compositing) {
    if (inputs.disable_gpu) {
      choice.policy = GpuPolicy::kNever;
    } else if (inputs.ignore_gpu_blocklist) {
      choice.policy = GpuPolicy::kAlways;
    }
  }
  if (!inputs.user_set_dmabuf) {
    choice.disable_dmabuf =
        inputs.disable_gpu || (!inputs.ignore_gpu_blocklist &&
                               IsRaspberryPiModel(inputs.board_model));
  }
  return choice;
}

bool IsRaspberryPiModel(const std::string& model) {
  // "Raspberry Pi 4 Model B Rev 1.4", "Raspberry Pi Compute Module 4 ...",
  // "Raspberry Pi 5 Model B Rev 1.0", "Raspberry Pi 400 Rev 1.0".
  return model.rfind("Raspberry Pi", 0) == 0;
}

std::string ReadBoardModel(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string model((std::istreambuf_iterator<char>(file)),
                    std::istreambuf_iterator<char>());
  while (!model.empty() && (model.back() == '\0' || model.back() == '\n')) {
    model.pop_back();
  }
  return model;
}

}  // namespace cefcompat
