#include "cefwrapper/wrapper_app.h"

#include <cstdio>
#include <exception>

#include "cefwrapper/app_scheme_options.h"
#include "cefwrapper/assets/app_scheme_handler.h"
#include "cefwrapper/assets/resource_util.h"
#include "cefwrapper/engine_switches.h"
#include "cefwrapper/path_util.h"
#include "cefwrapper/process_limits.h"
#include "cefwrapper/wrapper_browser_view_delegate.h"
#include "cefwrapper/wrapper_handler.h"
#include "cefwrapper/wrapper_window_delegate.h"
#include "include/cef_image.h"
#include "include/wrapper/cef_helpers.h"

WrapperApp* g_wrapper_app = nullptr;

namespace {

// An image with the PNG file's bytes; empty (but still usable) when the file
// is missing or not a PNG.
CefRefPtr<CefImage> LoadPngImage(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  image->AddPNG(1.0f, bytes.data(), bytes.size());
  return image;
}

}  // namespace

WrapperApp::WrapperApp(const std::string& exe_dir,
                       const std::string& data_dir,
                       const PackageConfig* config)
    : exe_dir_(exe_dir),
      www_dir_(exe_dir + "www/"),
      data_dir_(data_dir),
      config_(config),
      memory_limit_mb_(
          MemoryLimitMb(config->memory_limit_mb, MachineMemoryBytes())),
      ui_thread_id_(std::this_thread::get_id()) {
  base_url_ = std::string(kAppScheme) + "://" + kAppHost + "/";
  g_wrapper_app = this;

  OpenAssetBundle();

  extension_manager_ = std::make_unique<ExtensionManager>(
      exe_dir_, www_dir_, data_dir_, &SendToPage);
  extension_manager_->LoadExtensions();
}

WrapperApp::~WrapperApp() {
  // main() calls Shutdown() on every path; without it the extensions would
  // not be unloaded (their libraries stay mapped until the process ends).
  extension_manager_.reset();
  if (g_wrapper_app == this) {
    g_wrapper_app = nullptr;
  }
}

void WrapperApp::OpenAssetBundle() {
  const std::string path = exe_dir_ + "assets.dat";
  const int64_t size = GetFileSize(path);
  if (size < 0) {
    return;  // no bundle: everything comes from www/
  }

  bool ok = false;
  bundle_file_ = fopen(path.c_str(), "rbe");
  if (bundle_file_) {
    try {
      asset_bundle_.OpenFile(bundle_file_, static_cast<uint64_t>(size));
      ok = true;
    } catch (const std::exception&) {
    }
  }
  if (!ok) {
    fputs("Error: unable to read asset bundle file assets.dat\n", stderr);
    fflush(stderr);
  }
}

void WrapperApp::OnBeforeCommandLineProcessing(
    const CefString& process_type,
    CefRefPtr<CefCommandLine> command_line) {
  // No thread to assert: CEF calls this while it starts, before its threads.
  if (!process_type.empty()) {
    return;
  }
  command_line->AppendSwitchWithValue("autoplay-policy",
                                      "no-user-gesture-required");
  if (config_->in_process_gpu) {
    command_line->AppendSwitch("in-process-gpu");
  }
  std::vector<EngineSwitch> switches =
      GpuSwitches(config_->hardware_acceleration);
  for (const EngineSwitch& each : MemorySwitches(memory_limit_mb_)) {
    switches.push_back(each);
  }
  for (const EngineSwitch& each : switches) {
    if (each.second.empty()) {
      command_line->AppendSwitch(each.first);
    } else {
      command_line->AppendSwitchWithValue(each.first, each.second);
    }
  }
  if (config_->cross_origin_isolated) {
    // The app's pages carry the isolation headers. Chromium isolates them by
    // those alone and ignores this switch; an engine that cannot tell them
    // apart by their headers learns it from here.
    command_line->AppendSwitchWithValue("cross-origin-isolated-schemes",
                                        kAppScheme);
  }
}

void WrapperApp::OnRegisterCustomSchemes(
    CefRawPtr<CefSchemeRegistrar> registrar) {
  // The process's main thread, before CEF's threads exist: nothing to assert.
  registrar->AddCustomScheme(kAppScheme, AppSchemeOptions);
}

void WrapperApp::OnContextInitialized() {
  CEF_REQUIRE_UI_THREAD();

  RegisterAppSchemeHandler(this);

  CefRefPtr<WrapperHandler> handler(new WrapperHandler(true, this));
  CefBrowserSettings browser_settings;
  const std::string url = start_url();

  browser_view_ = CefBrowserView::CreateBrowserView(
      handler, url, browser_settings, nullptr, nullptr,
      new WrapperBrowserViewDelegate(CEF_RUNTIME_STYLE_ALLOY));
  if (browser_view_) {
    window_ = CefWindow::CreateTopLevelWindow(new WrapperWindowDelegate(
        browser_view_, CEF_RUNTIME_STYLE_ALLOY, CEF_SHOW_STATE_NORMAL));
  }
  if (window_) {
    ApplyWindowSettings(handler);
  } else {
    LOG(ERROR) << "unable to create the main window";
  }

  // Texts sent before the browser existed (extensions talking during their
  // start-up) go out now, ahead of anything sent from OnHostReady.
  FlushPendingPageTexts();
  extension_manager_->NotifyHostReady();
}

void WrapperApp::ApplyWindowSettings(CefRefPtr<WrapperHandler> handler) {
  window_->CenterWindow(CefSize(config_->window_width, config_->window_height));
  if (!config_->window_title.empty()) {
    window_->SetTitle(config_->window_title);
  }
  if (config_->start_up_fullscreen) {
    window_->SetFullscreen(true);
  }
  if (!config_->app_icon.empty()) {
    window_->SetWindowAppIcon(LoadPngImage(exe_dir_ + config_->app_icon));
  }
  if (!config_->window_icon.empty()) {
    window_->SetWindowIcon(LoadPngImage(exe_dir_ + config_->window_icon));
  }

  CefRefPtr<CefBrowser> browser = browser_view_->GetBrowser();
  if (browser) {
    handler->SetX11WindowClass(browser, config_->name, config_->id);
  }
}

bool WrapperApp::OnAlreadyRunningAppRelaunch(
    CefRefPtr<CefCommandLine> command_line,
    const CefString& current_directory) {
  CEF_REQUIRE_UI_THREAD();
  // A relaunch can be handed over before OnContextInitialized has made the
  // window; it still counts as handled.
  if (window_) {
    window_->Activate();
  }
  return true;
}

CefRefPtr<CefClient> WrapperApp::GetDefaultClient() {
  CEF_REQUIRE_UI_THREAD();
  return WrapperHandler::GetInstance();
}

void WrapperApp::Shutdown() {
  // From here on texts to the page are dropped: the browser is gone and the
  // extensions that send them are about to be unloaded.
  shutting_down_ = true;
  {
    std::lock_guard<std::mutex> lock(pending_lock_);
    pending_page_texts_.Clear();
  }

  if (bundle_file_) {
    fclose(bundle_file_);
    bundle_file_ = nullptr;
  }
  asset_bundle_.Clear();
  if (extension_manager_) {
    extension_manager_->UnloadExtensions();
    extension_manager_.reset();
  }
}
