// cefcompat only: the web-process module calls this once, at load, to get
// the application object of the renderer side. The program defines it.
#ifndef CEFCOMPAT_INCLUDE_CEFCOMPAT_RENDERER_ENTRY_H_
#define CEFCOMPAT_INCLUDE_CEFCOMPAT_RENDERER_ENTRY_H_
#pragma once

#include "include/cef_app.h"

CefRefPtr<CefApp> CefCompatCreateRendererApp();

#endif  // CEFCOMPAT_INCLUDE_CEFCOMPAT_RENDERER_ENTRY_H_
