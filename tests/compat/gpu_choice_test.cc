// What reaches WebKit from the program's GPU switches, the board and the
// user's own variables.

#include "src/browser/gpu_choice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using cefcompat::ChooseGpu;
using cefcompat::GpuChoice;
using cefcompat::GpuInputs;
using cefcompat::GpuPolicy;

const char kPi4[] = "Raspberry Pi 4 Model B Rev 1.4";
const char kPi5[] = "Raspberry Pi 5 Model B Rev 1.0";

TEST(GpuChoiceTest, SwitchesBoardAndUserVariables) {
  // The program's value of "hardware-acceleration" arrives as switches:
  // "off" both disable switches (here as one flag), "on" the blocklist one,
  // "auto" none.
  const struct {
    const char* what;
    bool disable_gpu;
    bool ignore_blocklist;
    const char* model;
    bool user_dmabuf;
    bool user_compositing;
    GpuPolicy policy;
    bool disable_dmabuf;
  } cases[] = {
      {"auto, PC", false, false, "", false, false, GpuPolicy::kEngineDefault,
       false},
      {"auto, Pi 4", false, false, kPi4, false, false,
       GpuPolicy::kEngineDefault, true},
      {"auto, Pi 5", false, false, kPi5, false, false,
       GpuPolicy::kEngineDefault, true},
      {"auto, Pi 400", false, false, "Raspberry Pi 400 Rev 1.0", false, false,
       GpuPolicy::kEngineDefault, true},
      {"auto, compute module", false, false,
       "Raspberry Pi Compute Module 4 Rev 1.0", false, false,
       GpuPolicy::kEngineDefault, true},
      {"auto, other board", false, false, "Pine64 RockPro64 v2.1", false, false,
       GpuPolicy::kEngineDefault, false},
      {"auto, a Pi named inside", false, false, "Not a Raspberry Pi", false,
       false, GpuPolicy::kEngineDefault, false},
      {"off, PC", true, false, "", false, false, GpuPolicy::kNever, true},
      {"off, Pi", true, false, kPi4, false, false, GpuPolicy::kNever, true},
      {"on, PC", false, true, "", false, false, GpuPolicy::kAlways, false},
      {"on, Pi", false, true, kPi4, false, false, GpuPolicy::kAlways, false},
      // The user's own variables stand over every value and board.
      {"auto, Pi, user DMA-BUF", false, false, kPi4, true, false,
       GpuPolicy::kEngineDefault, false},
      {"off, user DMA-BUF", true, false, "", true, false, GpuPolicy::kNever,
       false},
      {"off, user compositing", true, false, "", false, true,
       GpuPolicy::kEngineDefault, true},
      {"on, user compositing", false, true, kPi5, false, true,
       GpuPolicy::kEngineDefault, false},
      {"on, both user", false, true, kPi5, true, true,
       GpuPolicy::kEngineDefault, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GpuInputs inputs;
    inputs.disable_gpu = c.disable_gpu;
    inputs.ignore_gpu_blocklist = c.ignore_blocklist;
    inputs.board_model = c.model;
    inputs.user_set_dmabuf = c.user_dmabuf;
    inputs.user_set_compositing = c.user_compositing;
    const GpuChoice choice = ChooseGpu(inputs);
    EXPECT_EQ(c.policy, choice.policy);
    EXPECT_EQ(c.disable_dmabuf, choice.disable_dmabuf);
  }
}

TEST(GpuChoiceTest, BoardModelAsTheKernelWritesIt) {
  char path[] = "/tmp/board-model-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The device tree's string ends with a NUL.
  const char model[] = "Raspberry Pi 5 Model B Rev 1.0";
  ASSERT_EQ(static_cast<ssize_t>(sizeof(model)),
            write(fd, model, sizeof(model)));
  close(fd);
  EXPECT_EQ(std::string(kPi5), cefcompat::ReadBoardModel(path));
  EXPECT_TRUE(cefcompat::IsRaspberryPiModel(cefcompat::ReadBoardModel(path)));
  unlink(path);
  // No device tree (a PC): no model, the engine's default.
  EXPECT_EQ("", cefcompat::ReadBoardModel(path));
}

}  // namespace
