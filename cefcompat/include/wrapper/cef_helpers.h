// Thread checks and small helpers.
#ifndef CEF_INCLUDE_WRAPPER_CEF_HELPERS_H_
#define CEF_INCLUDE_WRAPPER_CEF_HELPERS_H_
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "include/base/cef_bind.h"
#include "include/base/cef_logging.h"
#include "include/cef_task.h"

// Provides assertions that code runs on the expected thread, and a deleter that brings destruction
// to the UI thread. The assertions are DCHECKs, so they document and test a threading rule but do
// not enforce it in builds where DCHECK is off.
#define CEF_REQUIRE_UI_THREAD() DCHECK(CefCurrentlyOn(TID_UI));
#define CEF_REQUIRE_IO_THREAD() DCHECK(CefCurrentlyOn(TID_IO));
#define CEF_REQUIRE_FILE_BACKGROUND_THREAD() \
  DCHECK(CefCurrentlyOn(TID_FILE_BACKGROUND));
#define CEF_REQUIRE_FILE_USER_VISIBLE_THREAD() \
  DCHECK(CefCurrentlyOn(TID_FILE_USER_VISIBLE));
#define CEF_REQUIRE_FILE_USER_BLOCKING_THREAD() \
  DCHECK(CefCurrentlyOn(TID_FILE_USER_BLOCKING));
#define CEF_REQUIRE_RENDERER_THREAD() DCHECK(CefCurrentlyOn(TID_RENDERER));

// Deletes an object on the UI thread when its last reference goes.
template <typename T>
struct CefDeleteOnUIThread {
  static void Destruct(const T* x) {
    // On the UI thread the object is gone when this returns; from other threads it is deleted
    // later, when the task runs.
    if (CefCurrentlyOn(TID_UI)) {
      delete x;
    } else {
      CefPostTask(TID_UI, new CefDeleteTask(x));
    }
  }

 private:
  class CefDeleteTask : public CefTask {
   public:
    explicit CefDeleteTask(const T* x) : x_(x) {}
    void Execute() override { delete x_; }

   private:
    // A raw pointer, since the object's last reference is already gone and the task now owns it.
    const T* x_;
    IMPLEMENT_REFCOUNTING(CefDeleteTask);
  };
};

#endif  // CEF_INCLUDE_WRAPPER_CEF_HELPERS_H_
