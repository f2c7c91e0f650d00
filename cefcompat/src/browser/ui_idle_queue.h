// UI-thread work that gives way to drawing, but never waits for ever.
#ifndef CEFCOMPAT_SRC_BROWSER_UI_IDLE_QUEUE_H_
#define CEFCOMPAT_SRC_BROWSER_UI_IDLE_QUEUE_H_

#include <glib.h>

#include <cstdint>
#include <deque>
#include <mutex>

#include "include/base/cef_callback.h"

namespace cefcompat {

// Custom-scheme work on the UI thread runs below GTK's redraw
// (G_PRIORITY_HIGH_IDLE + 20): a burst of it must not hold back the
// window's next frame. WebKit's own answers from a web server never pass
// the UI thread at all.
constexpr int kSchemeAnswerPriority = G_PRIORITY_HIGH_IDLE + 30;
// How much custom-scheme work of one kind runs in one turn of the loop.
constexpr int kSchemeWorkPerTurn = 8;

// Closures run in order on the UI thread (the default main context) at
// kSchemeAnswerPriority, at most |per_turn| in one turn of the loop so that
// a redraw that falls due in between comes first. GLib never lets a lower
// priority run while a higher one is ready: should drawing or anything
// above it stay busy, a guard at the default priority takes up the next
// closures once the queue has made no progress for kMaxWaitMs.
class UiIdleQueue {
 public:
  static constexpr guint kMaxWaitMs = 25;

  explicit UiIdleQueue(int per_turn);
  UiIdleQueue(const UiIdleQueue&) = delete;
  UiIdleQueue& operator=(const UiIdleQueue&) = delete;
  // UI thread; closures not yet run are dropped.
  ~UiIdleQueue();

  // Any thread. False (and |closure| dropped unrun) when the process side
  // takes no tasks, before start-up or after shutdown, as CefPostTask.
  bool Post(base::OnceClosure closure);

 private:
  static gboolean OnTurn(gpointer data);
  static gboolean OnGuard(gpointer data);
  // Runs up to |per_turn_| closures; false (and the sources gone) when the
  // queue is empty after them. UI thread.
  bool RunSome();
  void ArmLocked();
  void DisarmLocked();

  const int per_turn_;
  std::mutex mutex_;
  // Guarded by |mutex_|.
  std::deque<base::OnceClosure> waiting_;
  GSource* idle_ = nullptr;   // attached while |waiting_| is not empty
  GSource* guard_ = nullptr;  // likewise
  uint64_t runs_ = 0;         // batches run, counted on the UI thread
  uint64_t runs_at_guard_ = 0;
};

// Where WebKit's custom-scheme requests wait to be taken up. Process-wide.
UiIdleQueue& SchemeRequestQueue();

// Where the IO thread hands custom-scheme headers and body pieces to the UI
// thread, and where WebKit's body reads are answered. Process-wide.
UiIdleQueue& SchemeAnswerQueue();

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_UI_IDLE_QUEUE_H_
