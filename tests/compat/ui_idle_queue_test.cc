// The UI-thread queue of custom-scheme work: order, giving way to drawing,
// and no starvation when drawing (or anything above it) stays busy.

#include "src/browser/ui_idle_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "include/base/cef_bind.h"
#include "src/common/logging_impl.h"

namespace {

using cefcompat::UiIdleQueue;

// GTK's redraw priority.
constexpr int kRedrawPriority = G_PRIORITY_HIGH_IDLE + 20;
constexpr int kPerTurn = 8;

class UiIdleQueueTest : public testing::Test {
 protected:
  void SetUp() override { cefcompat::SetTaskPostingEnabled(true); }
  void TearDown() override {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    cefcompat::SetTaskPostingEnabled(false);
  }

  // Turns the loop until |done| or |turns| turns, whichever first.
  static void RunUntil(const bool& done, int turns) {
    for (int i = 0; i < turns && !done; ++i) {
      g_main_context_iteration(nullptr, TRUE);
    }
  }
};

// Closures posted from another thread run on this one in order, never more
// than a turn's worth before a frame that fell due in between is drawn.
TEST_F(UiIdleQueueTest, RunsInOrderAndLetsADueFrameDrawBetweenTurns) {
  struct Run {
    std::vector<int> order;
    bool frame_queued = false;
    int since_frame = 0;
    int most_before_frame = 0;
    int frames = 0;
    bool done = false;
  } run;
  static const auto frame = [](gpointer data) -> gboolean {
    Run* r = static_cast<Run*>(data);
    r->most_before_frame = std::max(r->most_before_frame, r->since_frame);
    r->since_frame = 0;
    r->frame_queued = false;
    ++r->frames;
    return G_SOURCE_REMOVE;
  };
  const int kCount = 100;
  auto step = [](Run* r, int index) {
    r->order.push_back(index);
    ++r->since_frame;
    r->done = index == kCount - 1;
    if (!r->frame_queued) {
      r->frame_queued = true;
      g_idle_add_full(kRedrawPriority, frame, r, nullptr);
    }
  };

  UiIdleQueue queue(kPerTurn);
  std::thread poster([&] {
    for (int i = 0; i < kCount; ++i) {
      EXPECT_TRUE(queue.Post(base::BindOnce(step, &run, i)));
    }
  });
  poster.join();
  RunUntil(run.done, 100000);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }

  ASSERT_EQ(static_cast<size_t>(kCount), run.order.size());
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(i, run.order[i]);
  }
  EXPECT_LE(run.most_before_frame, kPerTurn);
  EXPECT_GE(run.frames, kCount / kPerTurn);
}

// GLib never runs a lower priority while a higher one is ready. A window
// that draws without pause (a slow machine, a page that animates) or any
// busy work above the queue must not keep a page's files from ever loading.
TEST_F(UiIdleQueueTest, BusyDrawingDoesNotStarveTheQueue) {
  struct Busy {
    int frames = 0;
    int ran = 0;
  } busy;
  // Ready on every turn, as drawing that never catches up; each frame
  // takes a millisecond. It stops on its own after a bound, so that a
  // starved queue fails the test instead of hanging it.
  constexpr int kFrameBound = 20000;
  guint drawing = g_idle_add_full(
      kRedrawPriority,
      [](gpointer data) -> gboolean {
        Busy* b = static_cast<Busy*>(data);
        g_usleep(1000);
        return ++b->frames < kFrameBound ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      &busy, nullptr);

  const int kCount = 3 * kPerTurn;
  UiIdleQueue queue(kPerTurn);
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(queue.Post(base::BindOnce([](Busy* b) { ++b->ran; }, &busy)));
  }
  bool all_ran = false;
  while (!all_ran && busy.frames < kFrameBound) {
    g_main_context_iteration(nullptr, TRUE);
    all_ran = busy.ran == kCount;
  }
  if (busy.frames < kFrameBound) {
    g_source_remove(drawing);
  }

  EXPECT_EQ(kCount, busy.ran) << "after " << busy.frames << " frames";
  EXPECT_LT(busy.frames, kFrameBound);
}

// Before start-up and after shutdown nothing is taken, as with CefPostTask;
// a queue that goes is taken off the loop with what it still held.
TEST_F(UiIdleQueueTest, RefusesWhenTasksAreOffAndLeavesTheLoopWhenGone) {
  int ran = 0;
  cefcompat::SetTaskPostingEnabled(false);
  {
    UiIdleQueue queue(kPerTurn);
    EXPECT_FALSE(queue.Post(base::BindOnce([](int* n) { ++*n; }, &ran)));
    cefcompat::SetTaskPostingEnabled(true);
    EXPECT_TRUE(queue.Post(base::BindOnce([](int* n) { ++*n; }, &ran)));
  }
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(0, ran);

  UiIdleQueue queue(kPerTurn);
  bool done = false;
  ASSERT_TRUE(queue.Post(base::BindOnce([](bool* d) { *d = true; }, &done)));
  RunUntil(done, 1000);
  EXPECT_TRUE(done);
}

}  // namespace
