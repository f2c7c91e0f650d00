// Process-wide state of the browser process. Touched on the UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_BROWSER_GLOBALS_H_
#define CEFCOMPAT_SRC_BROWSER_BROWSER_GLOBALS_H_

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "include/cef_app.h"
#include "src/browser/gpu_choice.h"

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
  // Custom schemes whose pages the program serves cross-origin isolated
  // (kIsolatedSchemesSwitch).
  std::vector<std::string> isolated_schemes;
  // From the program's GPU switches and the board (ChooseGpu).
  GpuPolicy gpu_policy = GpuPolicy::kEngineDefault;
  // The web and network processes' limit in MB; 0 for WebKit's own.
  int memory_limit_mb = 0;
  bool initialized = false;
  bool shut_down = false;
  int exit_code = 0;
  int loop_depth = 0;
  bool quit_requested = false;
};

BrowserGlobals& Globals();

// The switch with which a program names, separated by commas, the custom
// schemes whose pages it serves with COOP "same-origin" and COEP
// "require-corp" ("cross-origin-isolated-schemes=app"). Chromium isolates
// such pages by their headers alone and ignores the switch; WebKit does not
// for custom schemes, and would show SharedArrayBuffer to every page once
// it is on, so cefcompat does both only when asked.
inline constexpr char kIsolatedSchemesSwitch[] =
    "cross-origin-isolated-schemes";

// The folder of the running executable, ending with "/" (empty if unknown).
std::string ExecutableDirectory();

// Creates the web context and its data manager (once, on demand).
WebKitWebContext* GetWebContext();

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_BROWSER_GLOBALS_H_
