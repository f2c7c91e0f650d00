// The sandbox probe against stand-ins for bubblewrap found first on PATH.

#include "src/browser/sandbox_probe.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

class SandboxProbeTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = g_dir_make_tmp("probe-XXXXXX", nullptr);
    ASSERT_NE(nullptr, folder_);
    const char* path = g_getenv("PATH");
    saved_path_ = path ? path : "";
    g_setenv("PATH", (std::string(folder_) + ":" + saved_path_).c_str(), TRUE);
  }
  void TearDown() override {
    g_setenv("PATH", saved_path_.c_str(), TRUE);
    for (const char* name : {"bwrap", "sleeper"}) {
      g_remove((std::string(folder_) + "/" + name).c_str());
    }
    g_rmdir(folder_);
    g_free(folder_);
  }

  // Puts a shell script named bwrap first on PATH.
  void FakeBubblewrap(const std::string& body) {
    const std::string file = std::string(folder_) + "/bwrap";
    const std::string text = "#!/bin/sh\n" + body;
    ASSERT_TRUE(g_file_set_contents(file.c_str(), text.c_str(), -1, nullptr));
    ASSERT_EQ(0, chmod(file.c_str(), 0700));
  }

  std::string Sleeper() const { return std::string(folder_) + "/sleeper"; }

  gchar* folder_ = nullptr;
  std::string saved_path_;
};

// bubblewrap has exited, but something it started still holds its output
// (as a process the engine starts at the same moment can): the probe is
// over when bubblewrap is, not when its output closes.
TEST_F(SandboxProbeTest, EndsWithTheProcessNotWithItsOutput) {
  FakeBubblewrap("sleep 20 >/dev/null &\necho $! > '" + Sleeper() +
                 "'\nexit 0\n");
  EXPECT_TRUE(cefcompat::ProbeWebProcessSandbox());

  gchar* text = nullptr;
  ASSERT_TRUE(g_file_get_contents(Sleeper().c_str(), &text, nullptr, nullptr));
  const pid_t sleeper = static_cast<pid_t>(std::atoi(text));
  g_free(text);
  ASSERT_GT(sleeper, 0);
  // Still there and not a zombie: the probe did not wait for it to end.
  gchar* stat = nullptr;
  ASSERT_TRUE(g_file_get_contents(
      ("/proc/" + std::to_string(sleeper) + "/stat").c_str(), &stat, nullptr,
      nullptr));
  const std::string fields = stat;
  g_free(stat);
  kill(sleeper, SIGKILL);
  const size_t end_of_name = fields.rfind(')');
  ASSERT_NE(std::string::npos, end_of_name);
  EXPECT_NE('Z', fields[end_of_name + 2]) << fields;
}

// A bubblewrap that cannot make the namespaces says why in one line, which
// the warning repeats.
TEST_F(SandboxProbeTest, FailureIsReportedWithBubblewrapsReason) {
  FakeBubblewrap(
      "echo 'bwrap: No permissions to create new namespace' >&2\n"
      "echo 'second line' >&2\nexit 1\n");
  testing::internal::CaptureStderr();
  const bool works = cefcompat::ProbeWebProcessSandbox();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(works);
  EXPECT_NE(std::string::npos,
            said.find("bubblewrap cannot make the sandbox's namespaces here "
                      "(bwrap: No permissions to create new namespace): web "
                      "processes run without a sandbox"))
      << said;
  EXPECT_EQ(std::string::npos, said.find("second line")) << said;
}

}  // namespace
