// Reference-counted and scoped base classes of every API object.
#ifndef CEF_INCLUDE_CEF_BASE_H_
#define CEF_INCLUDE_CEF_BASE_H_
#pragma once

#include <atomic>

#include "include/base/cef_logging.h"
#include "include/internal/cef_linux.h"
#include "include/internal/cef_ptr.h"
#include "include/internal/cef_types_wrappers.h"

// Objects whose life ends when their last reference is released.
class CefBaseRefCounted {
 public:
  // These methods are const so that references to a const object can be counted, which means an
  // implementation needs a mutable counter.
  virtual void AddRef() const = 0;
  virtual bool Release() const = 0;
  virtual bool HasOneRef() const = 0;
  virtual bool HasAtLeastOneRef() const = 0;

 protected:
  // Protected, so outside code cannot delete through this base and has to go through Release().
  virtual ~CefBaseRefCounted() {}
};

// Objects with a single owner.
class CefBaseScoped {
 public:
  // Public, unlike the counted base: the owner may delete through a base pointer.
  virtual ~CefBaseScoped() {}
};

// The thread-safe counter behind IMPLEMENT_REFCOUNTING.
class CefRefCount {
 public:
  // A new object starts unowned at zero. One AddRef() followed by Release() goes 0, 1, 0 and
  // reports that the object should die.
  CefRefCount() : ref_count_(0) {}
  CefRefCount(const CefRefCount&) = delete;
  CefRefCount& operator=(const CefRefCount&) = delete;

  // Relaxed order is enough, because a new reference is made from one that already keeps the
  // object alive.
  void AddRef() const { ref_count_.fetch_add(1, std::memory_order_relaxed); }
  // Returns true when the count reached zero.
  bool Release() const {
    // fetch_sub returns the value before the subtraction: with two references the calls see 2,
    // then 1, and the second returns true. acq_rel makes writes from other threads' earlier
    // releases visible before deletion.
    return ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }
  bool HasOneRef() const {
    return ref_count_.load(std::memory_order_acquire) == 1;
  }
  bool HasAtLeastOneRef() const {
    return ref_count_.load(std::memory_order_acquire) > 0;
  }

 private:
  // Mutable because the counting methods are const.
  mutable std::atomic_int ref_count_;
};

// The class must not be touched after Release() returns true, since it has deleted itself. The
// macro ends in a private section and without a semicolon, so the user supplies one, and members
// after it are private.
#define IMPLEMENT_REFCOUNTING(ClassName)          \
 public:                                          \
  void AddRef() const override {                  \
    ref_count_.AddRef();                          \
  }                                               \
  bool Release() const override {                 \
    if (ref_count_.Release()) {                   \
      delete static_cast<const ClassName*>(this); \
      return true;                                \
    }                                             \
    return false;                                 \
  }                                               \
  bool HasOneRef() const override {               \
    return ref_count_.HasOneRef();                \
  }                                               \
  bool HasAtLeastOneRef() const override {        \
    return ref_count_.HasAtLeastOneRef();         \
  }                                               \
                                                  \
 private:                                         \
  CefRefCount ref_count_

#endif  // CEF_INCLUDE_CEF_BASE_H_
