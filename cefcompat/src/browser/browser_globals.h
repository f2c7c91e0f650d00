// Process-wide state of the browser process. Touched on the UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_BROWSER_GLOBALS_H_
#define CEFCOMPAT_SRC_BROWSER_BROWSER_GLOBALS_H_

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "include/cef_app.h"

namespace cefcompat {

struct SchemeInfo {
  std::string name;
  int options;
};

struct BrowserGlobals {
  CefRefPtr<CefApp> app;
  CefRefPtr<CefBrowserProcessHandler> process_handler;
  CefRefPtr<CefCommandLine> command_line;
  WebKitWebContext* web_context = nullptr;           // strong reference
  WebKitWebsiteDataManager* data_manager = nullptr;  // strong reference
  std::vector<SchemeInfo> schemes;  // from OnRegisterCustomSchemes
  std::string exe_dir;              // ends with "/"
  bool autoplay_allowed = false;
  bool developer_extras = false;
  bool initialized = false;
  bool shut_down = false;
  int exit_code = 0;
  int loop_depth = 0;
  bool quit_requested = false;
};

BrowserGlobals& Globals();

// The folder of the running executable, ending with "/" (empty if unknown).
std::string ExecutableDirectory();

// Creates the web context and its data manager (once, on demand).
WebKitWebContext* GetWebContext();

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_BROWSER_GLOBALS_H_
