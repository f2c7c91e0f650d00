// Waiting for the engine layer's IO thread in tests.
#ifndef TESTS_COMPAT_IO_THREAD_WAIT_H_
#define TESTS_COMPAT_IO_THREAD_WAIT_H_

#include <future>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

namespace io_thread_wait {

// Returns once the IO thread has run what was posted to it before.
inline void WaitForIoThread() {
  std::promise<void> passed;
  CefPostTask(
      TID_IO,
      base::BindOnce([](std::promise<void>* p) { p->set_value(); }, &passed));
  passed.get_future().wait();
}

}  // namespace io_thread_wait

#endif  // TESTS_COMPAT_IO_THREAD_WAIT_H_
