// A later start that has to wait while every connection slot of the running
// instance is busy is handed over once a slot frees, round after round, and
// the running instance survives it: accepting resumes just as the waiting
// connection is ready, when an accept that is not fully set up before the UI
// thread dispatches it crashes.

#include "src/browser/process_singleton.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "include/cef_browser_process_handler.h"
#include "src/browser/browser_globals.h"
#include "tests/compat/race_scheduling.h"
#include "tests/compat/socket_test_util.h"

namespace {

using cefcompat::ProcessSingleton;

// As many as the running instance reads at once.
const int kBusyPeers = 4;
const int kRounds = 25;

class RecordingHandler : public CefBrowserProcessHandler {
 public:
  bool OnAlreadyRunningAppRelaunch(
      CefRefPtr<CefCommandLine> command_line,
      const CefString& current_directory) override {
    rounds_.push_back(command_line->GetSwitchValue("round").ToString());
    return true;
  }
  const std::vector<std::string>& rounds() const { return rounds_; }

 private:
  std::vector<std::string> rounds_;  // UI thread only
  IMPLEMENT_REFCOUNTING(RecordingHandler);
};

// A peer that connects and sends nothing; -1 on failure.
int ConnectIdle(const std::string& path) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  return compat_test::ConnectStream(
      AF_UNIX, reinterpret_cast<sockaddr*>(&address), sizeof(address));
}

TEST(ProcessSingletonTest, LaterStartWaitingBehindBusyPeersIsHandedOver) {
  const compat_test::RaceScheduling race_scheduling;
  ASSERT_TRUE(race_scheduling.ok());
  gchar* folder_path = g_dir_make_tmp("singleton-test-XXXXXX", nullptr);
  ASSERT_TRUE(folder_path);
  const std::string folder = folder_path;
  g_free(folder_path);
  char first[] = "first";
  char* first_argv[] = {first, nullptr};
  ASSERT_EQ(ProcessSingleton::Acquire(folder, 1, first_argv),
            ProcessSingleton::kAcquired);
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  cefcompat::Globals().process_handler = handler;
  ProcessSingleton::StartListening();
  // Wakes the waits below now and then, so that they can give up.
  guint ticks = g_timeout_add(
      100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  gchar* target =
      g_file_read_link((folder + "/SingletonSocket").c_str(), nullptr);
  ASSERT_TRUE(target);
  const std::string socket_path = target;
  g_free(target);

  std::vector<std::string> expected;
  for (int round = 0; round < kRounds; ++round) {
    // Every slot busy: the instance accepts them all, then stops accepting.
    std::vector<int> busy;
    for (int i = 0; i < kBusyPeers; ++i) {
      busy.push_back(ConnectIdle(socket_path));
      ASSERT_GE(busy.back(), 0);
    }
    compat_test::RunReady();

    // A later start (on another thread: it blocks until answered) queues
    // behind them; then the busy peers leave.
    std::atomic<int> result{-1};
    std::string round_switch = "--round=" + std::to_string(round);
    std::thread later([&] {
      char name[] = "later";
      char* argv[] = {name, round_switch.data(), nullptr};
      result = ProcessSingleton::Acquire(folder, 2, argv);
      g_main_context_wakeup(nullptr);
    });
    for (int fd : busy) {
      close(fd);
    }
    // Until answered and, when handed over, delivered (a hang guard only).
    const gint64 give_up = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    while ((result < 0 || (result == ProcessSingleton::kNotified &&
                           handler->rounds().size() <= expected.size())) &&
           g_get_monotonic_time() < give_up) {
      g_main_context_iteration(nullptr, TRUE);
    }
    later.join();
    ASSERT_EQ(result, ProcessSingleton::kNotified) << "round " << round;
    expected.push_back(std::to_string(round));
    ASSERT_EQ(handler->rounds(), expected);
  }

  g_source_remove(ticks);
  ProcessSingleton::Release();
  compat_test::RunReady();
  cefcompat::Globals().process_handler = nullptr;
  EXPECT_FALSE(
      g_file_test((folder + "/SingletonSocket").c_str(), G_FILE_TEST_EXISTS));
  remove((folder + "/SingletonLock").c_str());
  rmdir(folder.c_str());
}

}  // namespace
