// Entry points that CEF binds to the browser's UI thread check it: called
// from another thread they fail loudly where DCHECKs are on (debug and
// sanitizer builds), as CEF's do, before they touch GTK or shared state.

#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_display.h"
#include "include/views/cef_window.h"

namespace {

void RunOnOtherThread(const std::function<void()>& call) {
  std::thread thread(call);
  thread.join();
}

struct EntryPoint {
  const char* name;
  std::function<void()> call;
};

const EntryPoint kUiThreadEntryPoints[] = {
    {"CefQuitMessageLoop", [] { CefQuitMessageLoop(); }},
    {"CefDoMessageLoopWork", [] { CefDoMessageLoopWork(); }},
    {"CefDisplay::GetPrimaryDisplay", [] { CefDisplay::GetPrimaryDisplay(); }},
    {"CefWindow::CreateTopLevelWindow",
     [] { CefWindow::CreateTopLevelWindow(nullptr); }},
    {"CefBrowserView::GetForBrowser",
     [] { CefBrowserView::GetForBrowser(nullptr); }},
};

class CefThreadChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!DCHECK_IS_ON()) {
      GTEST_SKIP() << "DCHECKs are off in this build (NDEBUG)";
    }
    // The child re-runs the test from the start: no threads of the parent's
    // are copied into it half-way.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(CefThreadChecksTest, UiThreadEntryPointsDieOnAnotherThread) {
  for (const EntryPoint& entry : kUiThreadEntryPoints) {
    SCOPED_TRACE(entry.name);
    EXPECT_DEATH(RunOnOtherThread(entry.call),
                 "Check failed: CefCurrentlyOn\\(TID_UI\\)");
  }
}

TEST_F(CefThreadChecksTest, UiThreadEntryPointsPassOnTheMainThread) {
  // Without GTK started there is no display and no browser: both answer
  // none, after their thread check.
  EXPECT_EQ(nullptr, CefDisplay::GetPrimaryDisplay());
  EXPECT_EQ(nullptr, CefBrowserView::GetForBrowser(nullptr));
}

}  // namespace
