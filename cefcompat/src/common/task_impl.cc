// Tasks. The process's main thread runs the GLib main loop and is CEF's UI
// thread (and the renderer's main thread in a web process). CEF's IO thread,
// where scheme handler factories and resource handlers run one call at a
// time, is a thread of its own with its own main context, and so are the
// file threads (one worker thread for all of them).

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <glib.h>

#include <atomic>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/common/logging_impl.h"
#include "src/common/tsan_annotations.h"

namespace {

// The process id, kept so that asking which thread this is makes no system
// call on the paths every message takes; forgotten in a forked child.
std::atomic<pid_t> g_pid{0};

pid_t ProcessId() {
  static const bool registered = [] {
    pthread_atfork(nullptr, nullptr, [] { g_pid = 0; });
    return true;
  }();
  (void)registered;
  pid_t pid = g_pid;
  if (pid == 0) {
    pid = getpid();
    g_pid = pid;
  }
  return pid;
}

// The main thread's id is the process id.
bool OnMainThread() {
  thread_local pid_t tid = 0;
  thread_local pid_t tid_in = 0;  // the process |tid| was read in
  const pid_t pid = ProcessId();
  if (tid_in != pid) {
    tid = static_cast<pid_t>(syscall(SYS_gettid));
    tid_in = pid;
  }
  return tid == pid;
}

bool IsMainThreadId(CefThreadId id) {
  return id == TID_UI || id == TID_RENDERER;
}

bool IsFileThreadId(CefThreadId id) {
  return id == TID_FILE_BACKGROUND || id == TID_FILE_USER_VISIBLE ||
         id == TID_FILE_USER_BLOCKING || id == TID_PROCESS_LAUNCHER;
}

bool IsKnownThreadId(CefThreadId id) {
  return IsMainThreadId(id) || id == TID_IO || IsFileThreadId(id);
}

// A thread running its own main context (also its thread-default one, so
// GIO's asynchronous calls made there complete there), for the life of the
// process.
GMainContext* NewLoopThread(const char* name) {
  GMainContext* ctx = g_main_context_new();
  GThread* thread = g_thread_new(
      name,
      [](gpointer data) -> gpointer {
        GMainContext* c = static_cast<GMainContext*>(data);
        g_main_context_push_thread_default(c);
        GMainLoop* loop = g_main_loop_new(c, FALSE);
        g_main_loop_run(loop);
        return nullptr;
      },
      ctx);
  g_thread_unref(thread);
  return ctx;
}

// Started on first use.
GMainContext* FileThreadContext() {
  static GMainContext* context = NewLoopThread("cef_file");
  return context;
}

// Null until the IO thread starts: asking whether this is it starts nothing.
std::atomic<GMainContext*> g_io_context{nullptr};

GMainContext* IoThreadContext() {
  static GMainContext* context = [] {
    GMainContext* ctx = NewLoopThread("cef_io");
    g_io_context = ctx;
    return ctx;
  }();
  return context;
}

bool OnIoThread() {
  GMainContext* context = g_io_context;
  return context && g_main_context_is_owner(context);
}

gboolean RunTask(gpointer data) {
  CefTask* task = static_cast<CefTask*>(data);
  // GLib's sources and locks are invisible to ThreadSanitizer: say that
  // what the poster did comes before the task.
  cefcompat::TsanAcquire(task);
  task->Execute();
  return G_SOURCE_REMOVE;
}

void ReleaseTask(gpointer data) {
  static_cast<CefTask*>(data)->Release();
}

std::atomic<bool> g_accepting_tasks{false};

bool Post(CefThreadId id, CefRefPtr<CefTask> task, int64_t delay_ms) {
  if (!task || !g_accepting_tasks) {
    return false;
  }
  GMainContext* context = nullptr;
  if (IsMainThreadId(id)) {
    context = g_main_context_default();
  } else if (id == TID_IO) {
    context = IoThreadContext();
  } else if (IsFileThreadId(id)) {
    context = FileThreadContext();
  } else {
    return false;
  }
  GSource* source = delay_ms > 0
                        ? g_timeout_source_new(static_cast<guint>(delay_ms))
                        : g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  CefTask* raw = task.get();
  raw->AddRef();
  cefcompat::TsanRelease(raw);
  g_source_set_callback(source, RunTask, raw, ReleaseTask);
  g_source_attach(source, context);
  g_source_unref(source);
  return true;
}

class ClosureTask : public CefTask {
 public:
  explicit ClosureTask(base::OnceClosure closure)
      : closure_(std::move(closure)) {}
  explicit ClosureTask(const base::RepeatingClosure& closure)
      : repeating_(closure) {}

  void Execute() override {
    if (closure_) {
      std::move(closure_).Run();
    } else if (repeating_) {
      repeating_.Run();
    }
  }

 private:
  base::OnceClosure closure_;
  base::RepeatingClosure repeating_;
  IMPLEMENT_REFCOUNTING(ClosureTask);
};

class TaskRunnerImpl : public CefTaskRunner {
 public:
  explicit TaskRunnerImpl(CefThreadId id) : id_(id) {}

  bool IsSame(CefRefPtr<CefTaskRunner> that) override {
    return that && that->BelongsToThread(id_) && IsKnownThreadId(id_);
  }
  bool BelongsToCurrentThread() override { return CefCurrentlyOn(id_); }
  bool BelongsToThread(CefThreadId id) override {
    return (IsMainThreadId(id) && IsMainThreadId(id_)) ||
           (id == TID_IO && id_ == TID_IO) ||
           (IsFileThreadId(id) && IsFileThreadId(id_));
  }
  bool PostTask(CefRefPtr<CefTask> task) override { return Post(id_, task, 0); }
  bool PostDelayedTask(CefRefPtr<CefTask> task, int64_t delay_ms) override {
    return Post(id_, task, delay_ms);
  }

 private:
  const CefThreadId id_;
  IMPLEMENT_REFCOUNTING(TaskRunnerImpl);
};

}  // namespace

namespace cefcompat {

void SetTaskPostingEnabled(bool enabled) {
  g_accepting_tasks = enabled;
}

bool TaskPostingEnabled() {
  return g_accepting_tasks;
}

}  // namespace cefcompat

bool CefCurrentlyOn(CefThreadId threadId) {
  if (IsMainThreadId(threadId)) {
    return OnMainThread();
  }
  if (threadId == TID_IO) {
    return OnIoThread();
  }
  if (IsFileThreadId(threadId)) {
    return g_main_context_is_owner(FileThreadContext());
  }
  return false;
}

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task) {
  return Post(threadId, task, 0);
}

bool CefPostDelayedTask(CefThreadId threadId,
                        CefRefPtr<CefTask> task,
                        int64_t delay_ms) {
  return Post(threadId, task, delay_ms);
}

CefRefPtr<CefTask> CefCreateClosureTask(base::OnceClosure closure) {
  return new ClosureTask(std::move(closure));
}

CefRefPtr<CefTask> CefCreateClosureTask(const base::RepeatingClosure& closure) {
  return new ClosureTask(closure);
}

bool CefPostTask(CefThreadId threadId, base::OnceClosure closure) {
  return Post(threadId, new ClosureTask(std::move(closure)), 0);
}

bool CefPostTask(CefThreadId threadId, const base::RepeatingClosure& closure) {
  return Post(threadId, new ClosureTask(closure), 0);
}

bool CefPostDelayedTask(CefThreadId threadId,
                        base::OnceClosure closure,
                        int64_t delay_ms) {
  return Post(threadId, new ClosureTask(std::move(closure)), delay_ms);
}

bool CefPostDelayedTask(CefThreadId threadId,
                        const base::RepeatingClosure& closure,
                        int64_t delay_ms) {
  return Post(threadId, new ClosureTask(closure), delay_ms);
}

// static
CefRefPtr<CefTaskRunner> CefTaskRunner::GetForCurrentThread() {
  if (OnMainThread()) {
    return new TaskRunnerImpl(TID_UI);
  }
  if (OnIoThread()) {
    return new TaskRunnerImpl(TID_IO);
  }
  if (g_main_context_is_owner(FileThreadContext())) {
    return new TaskRunnerImpl(TID_FILE_BACKGROUND);
  }
  return nullptr;
}

// static
CefRefPtr<CefTaskRunner> CefTaskRunner::GetForThread(CefThreadId threadId) {
  if (!IsKnownThreadId(threadId)) {
    return nullptr;
  }
  return new TaskRunnerImpl(threadId);
}
