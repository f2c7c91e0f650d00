// What the client answers when a render process stops answering.
#ifndef CEF_INCLUDE_CEF_UNRESPONSIVE_PROCESS_CALLBACK_H_
#define CEF_INCLUDE_CEF_UNRESPONSIVE_PROCESS_CALLBACK_H_
#pragma once

#include "include/cef_base.h"

class CefUnresponsiveProcessCallback : public virtual CefBaseRefCounted {
 public:
  // Waits again; asked once more if the process still does not answer.
  virtual void Wait() = 0;
  // Ends the process; OnRenderProcessTerminated follows.
  virtual void Terminate() = 0;
};

#endif  // CEF_INCLUDE_CEF_UNRESPONSIVE_PROCESS_CALLBACK_H_
