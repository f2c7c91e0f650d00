// Browser-process start, message loop and shutdown over GTK and WebKit.

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <string>

#include "include/cef_app.h"
#include "include/wrapper/cef_helpers.h"
#include "src/browser/browser_globals.h"
#include "src/browser/downloads.h"
#include "src/browser/gpu_choice.h"
#include "src/browser/inspector_front.h"
#include "src/browser/media_channel_host.h"
#include "src/browser/memory_limit.h"
#include "src/browser/process_environment.h"
#include "src/browser/process_singleton.h"
#include "src/browser/resource_job.h"
#include "src/browser/sandbox_probe.h"
#include "src/browser/scheme_registry.h"
#include "src/common/direct_connections.h"
#include "src/common/logging_impl.h"
#include "src/common/value_codec.h"

namespace cefcompat {

namespace {

const char kCacheModelSwitch[] = "webkit-cache-model";
// An app's files come from its own folder: keeping resources no page uses
// any more (and pages for going back) saves a reload a few milliseconds and
// holds memory that a 1-2 GB board needs (bench/README.md).
constexpr WebKitCacheModel kDefaultCacheModel =
    WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;

class BrowserSchemeRegistrar : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name, int options) override {
    std::string name = scheme_name;
    if (name.empty()) {
      return false;
    }
    for (const SchemeInfo& s : Globals().schemes) {
      if (s.name == name) {
        return false;
      }
    }
    Globals().schemes.push_back({name, options});
    return true;
  }
};

void OnInitializeWebExtensions(WebKitWebContext* context, gpointer) {
  BrowserGlobals& g = Globals();
  GVariantBuilder schemes;
  g_variant_builder_init(&schemes, G_VARIANT_TYPE("as"));
  for (const SchemeInfo& s : g.schemes) {
    g_variant_builder_add(&schemes, "s", s.name.c_str());
  }
  GVariantBuilder data;
  g_variant_builder_init(&data, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&data, "{sv}", "log-level",
                        g_variant_new_int32(cef_get_min_log_level()));
  g_variant_builder_add(&data, "{sv}", "vlog-level",
                        g_variant_new_int32(GetVlogLevelValue()));
  g_variant_builder_add(&data, "{sv}", "schemes",
                        g_variant_builder_end(&schemes));
  GVariantBuilder isolated;
  g_variant_builder_init(&isolated, G_VARIANT_TYPE("as"));
  for (const std::string& scheme : g.isolated_schemes) {
    g_variant_builder_add(&isolated, "s", scheme.c_str());
  }
  g_variant_builder_add(&data, "{sv}", "isolated-schemes",
                        g_variant_builder_end(&isolated));
  // With the inspector on, each web process connects to its server.
  g_variant_builder_add(&data, "{sv}", "direct-connections",
                        g_variant_new_boolean(g.developer_extras));
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_builder_end(&data));
}

gboolean OnContextMessage(WebKitWebContext* context,
                          WebKitUserMessage* message,
                          gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kMediaChannelName) ==
      0) {
    HandleMediaChannelRequest(message);
    return TRUE;
  }
  return FALSE;
}

// Chromium's GPU switches as WebKit's policy and DMA-BUF renderer; before the
// web context exists, as WebKit reads the renderer's variable once.
void ApplyGpuSwitches(CefRefPtr<CefCommandLine> command_line) {
  GpuInputs inputs;
  inputs.disable_gpu = command_line->HasSwitch("disable-gpu") ||
                       command_line->HasSwitch("disable-gpu-compositing");
  inputs.ignore_gpu_blocklist = command_line->HasSwitch("ignore-gpu-blocklist");
  inputs.board_model = ReadBoardModel(kBoardModelPath);
  inputs.user_set_dmabuf = UserSetDisableDmabuf();
  inputs.user_set_compositing = UserSetDisableCompositing();
  const GpuChoice choice = ChooseGpu(inputs);
  SetDmabufRendererDisabled(choice.disable_dmabuf);
  Globals().gpu_policy = choice.policy;
}

// WebKit's cache model: "webkit-cache-model=document-viewer|web-browser",
// for measurements; see the README for the choice of the default.
WebKitCacheModel CacheModelFromSwitch(CefRefPtr<CefCommandLine> command_line) {
  const std::string value =
      command_line ? command_line->GetSwitchValue(kCacheModelSwitch).ToString()
                   : std::string();
  if (value == "web-browser") {
    return WEBKIT_CACHE_MODEL_WEB_BROWSER;
  }
  if (value == "document-viewer") {
    return WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
  }
  return kDefaultCacheModel;
}

}  // namespace

BrowserGlobals& Globals() {
  static BrowserGlobals globals;
  return globals;
}

// Its own copy of what the program's GetExecutableDirectory does: cefcompat
// stands in for CEF, so it depends on nothing of the program built on it.
std::string ExecutableDirectory() {
  char buf[4096] = {0};
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) {
    return std::string();
  }
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

WebKitWebContext* GetWebContext() {
  BrowserGlobals& g = Globals();
  if (g.web_context) {
    return g.web_context;
  }
  if (!g.data_manager) {
    g.data_manager = webkit_website_data_manager_new_ephemeral();
  }
  WebKitMemoryPressureSettings* memory =
      g.memory_limit_mb > 0 ? NewMemoryPressureSettings(g.memory_limit_mb)
                            : nullptr;
  g.web_context = WEBKIT_WEB_CONTEXT(g_object_new(
      WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", g.data_manager,
      "memory-pressure-settings", memory, nullptr));
  if (memory) {
    webkit_memory_pressure_settings_free(memory);
  }
  webkit_web_context_set_web_extensions_directory(
      g.web_context, (g.exe_dir + "webext").c_str());
  g_signal_connect(g.web_context, "initialize-web-extensions",
                   G_CALLBACK(OnInitializeWebExtensions), nullptr);
  g_signal_connect(g.web_context, "user-message-received",
                   G_CALLBACK(OnContextMessage), nullptr);
  webkit_web_context_set_cache_model(g.web_context,
                                     CacheModelFromSwitch(g.command_line));
  InstallSchemeHandlers(g.web_context);
  CancelAllDownloads(g.web_context);
  return g.web_context;
}

}  // namespace cefcompat

using cefcompat::BrowserGlobals;
using cefcompat::Globals;

bool CefInitialize(const CefMainArgs& args,
                   const CefSettings& settings,
                   CefRefPtr<CefApp> application,
                   void* windows_sandbox_info) {
  CEF_REQUIRE_UI_THREAD();
  BrowserGlobals& g = Globals();
  if (g.initialized) {
    return false;
  }
  g.app = application;
  g.exe_dir = cefcompat::ExecutableDirectory();

  CefRefPtr<CefCommandLine> global = CefCommandLine::GetGlobalCommandLine();
  global->InitFromArgv(args.argc, args.argv);
  g.command_line = global;
  if (application) {
    application->OnBeforeCommandLineProcessing(CefString(), global);
  }
  cefcompat::ConfigureLogging(settings.log_severity, global);

  // One instance per data folder: a later start hands over to the first.
  std::string root_cache = CefString(&settings.root_cache_path).ToString();
  if (!root_cache.empty()) {
    cefcompat::ProcessSingleton::Result result =
        cefcompat::ProcessSingleton::Acquire(root_cache, args.argc, args.argv);
    if (result == cefcompat::ProcessSingleton::kNotified) {
      g.exit_code = CEF_RESULT_CODE_NORMAL_EXIT_PROCESS_NOTIFIED;
      return false;
    }
    if (result == cefcompat::ProcessSingleton::kFailed) {
      g.exit_code = CEF_RESULT_CODE_PROFILE_IN_USE;
      return false;
    }
  }

  if (application) {
    cefcompat::BrowserSchemeRegistrar registrar;
    application->OnRegisterCustomSchemes(&registrar);
    g.process_handler = application->GetBrowserProcessHandler();
  }

  if (settings.remote_debugging_port > 0 &&
      settings.remote_debugging_port < 65536) {
    // WebKit's inspector server on a private loopback port, behind our
    // checked front on the public one.
    int private_port = cefcompat::PickPrivateInspectorPort();
    if (private_port > 0 && cefcompat::StartInspectorFront(
                                settings.remote_debugging_port, private_port)) {
      cefcompat::SetEnvironmentValue(
          cefcompat::kInspectorServerVariable,
          "127.0.0.1:" + std::to_string(private_port));
      g.developer_extras = true;
      cefcompat::UseDirectConnections();
    }
  }
  if (!g.developer_extras) {
    cefcompat::DropInspectorPlaceholder();
  }
  // WebKit's media player takes only http(s) and blob URLs unless told.
  std::string protocols = "http,https,blob";
  for (const cefcompat::SchemeInfo& s : g.schemes) {
    protocols += "," + s.name;
  }
  cefcompat::SetEnvironmentValue(cefcompat::kMediaProtocolsVariable, protocols);
  g.autoplay_allowed = global->GetSwitchValue("autoplay-policy").ToString() ==
                       "no-user-gesture-required";
  cefcompat::ApplyGpuSwitches(global);
  g.memory_limit_mb = cefcompat::MemoryLimitFromJsFlags(
      global->GetSwitchValue("js-flags").ToString());
  g.isolated_schemes = cefcompat::CustomSchemesIn(
      global->GetSwitchValue(cefcompat::kIsolatedSchemesSwitch).ToString(),
      g.schemes);

  // GTK replaces the program's Xlib error handlers (and GDK's own handler
  // ends the process on any untrapped error): give them back afterwards.
  // Only handlers of the program's own are given back, not Xlib's default
  // (which would end the process on errors that GDK expects to trap).
  XErrorHandler error_handler = XSetErrorHandler(nullptr);
  XErrorHandler default_error_handler = XSetErrorHandler(error_handler);
  if (error_handler == default_error_handler) {
    error_handler = nullptr;
  }
  XIOErrorHandler io_error_handler = XSetIOErrorHandler(nullptr);
  XIOErrorHandler default_io_error_handler =
      XSetIOErrorHandler(io_error_handler);
  if (io_error_handler == default_io_error_handler) {
    io_error_handler = nullptr;
  }

  // CEF's no_sandbox concerns Chromium's own sandbox helper, which WebKit
  // does not need: its sandbox (bubblewrap, unprivileged namespaces) is on
  // wherever it can start, and off only with the "no-sandbox" switch. The
  // probe starts a process; it runs while GTK starts.
  std::future<bool> sandbox_probe;
  if (!global->HasSwitch("no-sandbox")) {
    sandbox_probe =
        std::async(std::launch::async, cefcompat::ProbeWebProcessSandbox);
  }

  gdk_set_allowed_backends("x11");
  int argc = args.argc;
  char** argv = args.argv;
  if (!gtk_init_check(&argc, &argv)) {
    LOG(ERROR) << "Unable to open the X display";
    g.exit_code = CEF_RESULT_CODE_KILLED;
    cefcompat::ProcessSingleton::Release();
    return false;
  }
  if (error_handler) {
    XSetErrorHandler(error_handler);
  }
  if (io_error_handler) {
    XSetIOErrorHandler(io_error_handler);
  }

  if (g.memory_limit_mb > 0) {
    // Only before the first data manager is made.
    WebKitMemoryPressureSettings* memory =
        cefcompat::NewMemoryPressureSettings(g.memory_limit_mb);
    webkit_website_data_manager_set_memory_pressure_settings(memory);
    webkit_memory_pressure_settings_free(memory);
  }

  // The data folders. The cache folder defaults to the root folder.
  std::string cache = CefString(&settings.cache_path).ToString();
  if (cache.empty()) {
    cache = root_cache;
  }
  if (!root_cache.empty() || !cache.empty()) {
    std::string data = root_cache.empty() ? cache : root_cache;
    g.data_manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
        "base-cache-directory", cache.c_str(), nullptr));
  }
  auto keep_cookies = [&root_cache, &g] {
    if (root_cache.empty()) {
      return;
    }
    WebKitCookieManager* cookies =
        webkit_website_data_manager_get_cookie_manager(g.data_manager);
    std::string cookie_file = root_cache + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(
        cookies, cookie_file.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  };
  // Giving the cookies their file starts WebKit's network process. Before
  // the web context is made (a few hundred milliseconds of the UI thread:
  // WebKit probes the display's GL), that start runs alongside it instead
  // of after it, as it does for a context without data folders. Not while
  // the inspector's address is in the environment, which that process
  // would inherit.
  const bool cookies_first = !g.developer_extras;
  if (cookies_first) {
    keep_cookies();
  }
  WebKitWebContext* context = cefcompat::GetWebContext();
  // WebKit has read it: no program started from here on (the desktop's URL
  // handler, and whatever that starts) learns where the inspector is.
  unsetenv(cefcompat::kInspectorServerVariable);
  webkit_web_context_set_sandbox_enabled(
      context, sandbox_probe.valid() && sandbox_probe.get());
  if (!cookies_first) {
    keep_cookies();
  }

  g.initialized = true;
  cefcompat::SetTaskPostingEnabled(true);
  if (!root_cache.empty()) {
    cefcompat::ProcessSingleton::StartListening();
  }
  if (g.process_handler) {
    g.process_handler->OnContextInitialized();
  }
  return true;
}

int CefGetExitCode() {
  return Globals().exit_code;
}

void CefRunMessageLoop() {
  CEF_REQUIRE_UI_THREAD();
  BrowserGlobals& g = Globals();
  if (g.quit_requested) {
    g.quit_requested = false;
    return;
  }
  ++g.loop_depth;
  gtk_main();
  --g.loop_depth;
  g.quit_requested = false;
  if (g.loop_depth == 0) {
    // The program may now close what its resource handlers read.
    cefcompat::StopResourceHandlers();
  }
}

void CefQuitMessageLoop() {
  CEF_REQUIRE_UI_THREAD();
  BrowserGlobals& g = Globals();
  if (g.loop_depth > 0) {
    gtk_main_quit();
  } else {
    g.quit_requested = true;
  }
}

void CefDoMessageLoopWork() {
  CEF_REQUIRE_UI_THREAD();
  g_main_context_iteration(nullptr, FALSE);
}

void CefShutdown() {
  CEF_REQUIRE_UI_THREAD();
  BrowserGlobals& g = Globals();
  if (!g.initialized || g.shut_down) {
    return;
  }
  g.shut_down = true;
  cefcompat::SetTaskPostingEnabled(false);
  cefcompat::ProcessSingleton::Release();
  cefcompat::StopInspectorFront();
  // Let pending work (closing views, released references) finish; bounded,
  // as repeating timers never run dry.
  for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  g.process_handler = nullptr;
  g.app = nullptr;
}

XDisplay* cef_get_xdisplay(void) {
  if (!Globals().initialized) {
    return nullptr;
  }
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) {
    return nullptr;
  }
  return gdk_x11_display_get_xdisplay(display);
}
