// Entry point of linux-shell: the browser process and CEF's child processes.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "cefwrapper/package_config.h"
#include "cefwrapper/path_util.h"
#include "cefwrapper/process_limits.h"
#include "cefwrapper/wrapper_app.h"
#include "cefwrapper/wrapper_renderer_app.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/cef_command_line.h"

// Last: Xlib's macros (None, Status, ...) clash with ordinary names.
#include <X11/Xlib.h>

namespace {

const char kLoadError[] =
    "Error: unable to load package.json from the executable folder. Ensure "
    "the file exists and has valid content.\n";
const char kNameError[] =
    "Error: no \"name\" field specified in package.json. Ensure a valid "
    "non-empty name is specified.\n";
const char kIdError[] =
    "Error: no \"id\" field specified in package.json. Ensure a valid "
    "non-empty id is specified.\n";

// The engine draws through X11 only; under a Wayland desktop that is
// XWayland's display. Checked before the engine starts, so that a missing
// display ends in one line that says what to do. The connection is handed
// back open, to be closed once the engine has its own: an X server whose
// last client leaves resets itself (and compiles its keymap again) before
// it takes the next one, which on a kiosk's display cost every start-up
// about 100 ms.
Display* OpenXDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (display) {
    return display;
  }
  const char* x_name = getenv("DISPLAY");
  const char* wayland_name = getenv("WAYLAND_DISPLAY");
  if ((!x_name || !*x_name) && wayland_name && *wayland_name) {
    fputs(
        "Error: no X display: the app runs on X11, under a Wayland desktop "
        "through XWayland; turn XWayland on in the compositor and set "
        "DISPLAY.\n",
        stderr);
  } else {
    fprintf(stderr,
            "Error: unable to open the X display \"%s\": the app needs an X "
            "display (under a Wayland desktop, XWayland's).\n",
            x_name ? x_name : "");
  }
  return nullptr;
}

}  // namespace

// X protocol errors are logged and ignored, so the program runs on.
int HandleXError(Display* display, XErrorEvent* event) {
  if (cef_get_min_log_level() > LOGSEVERITY_WARNING) {
    return 0;
  }
  LOG(WARNING) << "X error received: "
               << "type " << event->type << ", "
               << "serial " << event->serial << ", "
               << "error_code " << static_cast<int>(event->error_code) << ", "
               << "request_code " << static_cast<int>(event->request_code)
               << ", "
               << "minor_code " << static_cast<int>(event->minor_code);
  return 0;
}

// Xlib ends the process when this returns: the X server (or XWayland) is
// gone, and with it the window.
int HandleXIOError(Display* display) {
  fputs("Error: lost the connection to the X display.\n", stderr);
  fflush(stderr);
  return 0;
}

namespace {

// The browser process once CEF has declined to run this process as a child.
int RunBrowserProcess(const CefMainArgs& main_args) {
  XSetErrorHandler(HandleXError);
  XSetIOErrorHandler(HandleXIOError);
  // Before any file is opened, and before the engine starts its processes,
  // which inherit the limit.
  RaiseOpenFileLimit();

  const std::string exe_dir = GetExecutableDirectory();
  const std::string package_text = ReadWholeFile(exe_dir + "package.json");

  PackageConfig config;
  try {
    config.Parse(package_text);
  } catch (const PackageValueError& error) {
    fprintf(stderr, "Error: %s.\n", error.what());
    return 1;
  } catch (const std::exception&) {
    fputs(kLoadError, stderr);
    return 1;
  }
  if (config.name.empty()) {
    fputs(kNameError, stderr);
    return 1;
  }
  if (config.id.empty()) {
    fputs(kIdError, stderr);
    return 1;
  }
  std::unique_ptr<Display, int (*)(Display*)> x_check(OpenXDisplay(),
                                                      XCloseDisplay);
  if (!x_check) {
    return 1;
  }

  const std::string xdg_data_home = GetXdgDataHome();
  const std::string data_dir = xdg_data_home.empty()
                                   ? exe_dir + "browser_data/"
                                   : xdg_data_home + "/" + config.id + "/";
  const std::string cache_dir = data_dir + "cache/";

  // Made here so that a folder that can't be made is reported as such, not
  // as the engine's "profile in use". Private, as browser profiles are.
  std::string folder_error;
  if (!CreateFolders(data_dir, 0700, &folder_error)) {
    fprintf(stderr, "Error: unable to create the data folder %s: %s\n",
            data_dir.c_str(), folder_error.c_str());
    return 1;
  }

  CefSettings settings;
  settings.no_sandbox = true;
  CefString(&settings.root_cache_path) = data_dir;
  CefString(&settings.cache_path) = cache_dir;
  if (config.enable_devtools) {
    settings.remote_debugging_port = 9222;
  }

  CefRefPtr<WrapperApp> app(new WrapperApp(exe_dir, data_dir, &config));

  int exit_code = 0;
  const bool initialized =
      CefInitialize(main_args, settings, app.get(), nullptr);
  x_check.reset();
  if (initialized) {
    CefRunMessageLoop();
    app->Shutdown();
    CefShutdown();
  } else {
    // Also the path of a second start that CEF handed to the running one.
    // Its extensions were loaded all the same and get their Destroy (where
    // they save their state) before the process ends; CEF is not shut down.
    exit_code = CefGetExitCode();
    app->Shutdown();
  }
  return exit_code;
}

}  // namespace

int main(int argc, char* argv[]) {
  CefMainArgs main_args(argc, argv);

  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(argc, argv);

  // Child processes (renderer, GPU, utility, ...) carry a "type" switch.
  CefRefPtr<CefApp> child_app;
  if (command_line->HasSwitch("type")) {
    child_app = new WrapperRendererApp();
  }

  const int child_exit_code = CefExecuteProcess(main_args, child_app, nullptr);
  child_app = nullptr;
  if (child_exit_code >= 0) {
    return child_exit_code;
  }

  const int exit_code = RunBrowserProcess(main_args);
  command_line = nullptr;
  return exit_code;
}
