// See ui_idle_queue.h.

#include "src/browser/ui_idle_queue.h"

#include <utility>

#include "src/common/logging_impl.h"

namespace cefcompat {

// Runs closures posted from other threads in batches on the default main loop. Post queues a
// closure and, if no sources are attached, arms two: an idle source that runs batches, and a timer
// that steps in when |runs_| has not moved since it last looked. Both go through RunSome, which
// disarms them once the queue is empty, so that the next Post arms them anew.
UiIdleQueue::UiIdleQueue(int per_turn) : per_turn_(per_turn) {}

UiIdleQueue::~UiIdleQueue() {
  // The sources carry a bare pointer to this queue and must be gone before it is.
  std::lock_guard<std::mutex> lock(mutex_);
  DisarmLocked();
}

bool UiIdleQueue::Post(base::OnceClosure closure) {
  if (!TaskPostingEnabled()) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_.push_back(std::move(closure));
  if (!idle_) {
    ArmLocked();
  }
  return true;
}

void UiIdleQueue::ArmLocked() {
  idle_ = g_idle_source_new();
  g_source_set_priority(idle_, kSchemeAnswerPriority);
  g_source_set_callback(idle_, OnTurn, this, nullptr);
  guard_ = g_timeout_source_new(kMaxWaitMs);
  g_source_set_priority(guard_, G_PRIORITY_DEFAULT);
  g_source_set_callback(guard_, OnGuard, this, nullptr);
  runs_at_guard_ = runs_;
  g_source_attach(idle_, g_main_context_default());
  g_source_attach(guard_, g_main_context_default());
}

void UiIdleQueue::DisarmLocked() {
  // Destroying detaches a source, the unref drops our own reference, and the null in |idle_| tells
  // Post to arm again.
  for (GSource** source : {&idle_, &guard_}) {
    if (*source) {
      g_source_destroy(*source);
      g_source_unref(*source);
      *source = nullptr;
    }
  }
}

// With 8 per turn, 20 waiting closures run as 8, 8 and 4.
bool UiIdleQueue::RunSome() {
  for (int i = 0; i < per_turn_; ++i) {
    base::OnceClosure next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (waiting_.empty()) {
        break;
      }
      next = std::move(waiting_.front());
      waiting_.pop_front();
    }
    // Run without the lock, so that a closure may itself call Post.
    std::move(next).Run();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ++runs_;
  if (!waiting_.empty()) {
    return true;
  }
  DisarmLocked();
  return false;
}

// static
gboolean UiIdleQueue::OnTurn(gpointer data) {
  return static_cast<UiIdleQueue*>(data)->RunSome() ? G_SOURCE_CONTINUE
                                                    : G_SOURCE_REMOVE;
}

// static
gboolean UiIdleQueue::OnGuard(gpointer data) {
  UiIdleQueue* queue = static_cast<UiIdleQueue*>(data);
  {
    std::lock_guard<std::mutex> lock(queue->mutex_);
    if (queue->runs_ != queue->runs_at_guard_) {
      queue->runs_at_guard_ = queue->runs_;
      return G_SOURCE_CONTINUE;  // the queue moves: nothing to do
    }
  }
  // Starved: run a batch at the guard's priority, and another each time
  // the guard fires while the queue stays starved.
  if (!queue->RunSome()) {
    // RunSome has already destroyed the guard here.
    return G_SOURCE_REMOVE;
  }
  std::lock_guard<std::mutex> lock(queue->mutex_);
  queue->runs_at_guard_ = queue->runs_;
  return G_SOURCE_CONTINUE;
}

// Both never destroyed: their sources may outlive the program's main().
UiIdleQueue& SchemeRequestQueue() {
  static UiIdleQueue* queue = new UiIdleQueue(kSchemeWorkPerTurn);
  return *queue;
}

UiIdleQueue& SchemeAnswerQueue() {
  static UiIdleQueue* queue = new UiIdleQueue(kSchemeWorkPerTurn);
  return *queue;
}

}  // namespace cefcompat
