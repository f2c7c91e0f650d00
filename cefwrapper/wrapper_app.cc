#include "cefwrapper/wrapper_app.h"

#include <cstdio>
#include <exception>

#include "cefwrapper/app_scheme_options.h"
#include "cefwrapper/assets/resource_util.h"
#include "cefwrapper/engine_switches.h"
#include "cefwrapper/process_limits.h"
#include "include/wrapper/cef_helpers.h"

WrapperApp* g_wrapper_app = nullptr;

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
