// Happens-before edges for ThreadSanitizer where a hand-over between threads
// goes through GLib (main context sources, GTask, GMutex), whose lock-free
// and futex code ThreadSanitizer cannot see in an uninstrumented library.
// Nothing in other builds.
#ifndef CEFCOMPAT_SRC_COMMON_TSAN_ANNOTATIONS_H_
#define CEFCOMPAT_SRC_COMMON_TSAN_ANNOTATIONS_H_

#if defined(__SANITIZE_THREAD__)
#define CEFCOMPAT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CEFCOMPAT_TSAN 1
#endif
#endif

#if defined(CEFCOMPAT_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace cefcompat {

// Everything this thread did before TsanRelease(|token|) happens before what
// a thread does after a later TsanAcquire(|token|).
inline void TsanRelease(const void* token) {
#if defined(CEFCOMPAT_TSAN)
  __tsan_release(const_cast<void*>(token));
#else
  (void)token;
#endif
}

inline void TsanAcquire(const void* token) {
#if defined(CEFCOMPAT_TSAN)
  __tsan_acquire(const_cast<void*>(token));
#else
  (void)token;
#endif
}

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_COMMON_TSAN_ANNOTATIONS_H_
