#ifndef CEFWRAPPER_WRAPPER_APP_H_
#define CEFWRAPPER_WRAPPER_APP_H_

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cefwrapper/assets/asset_bundle.h"
#include "cefwrapper/bounded_text_queue.h"
#include "cefwrapper/extensions/extension_manager.h"
#include "cefwrapper/package_config.h"
#include "include/cef_app.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"

class CefFrame;

// The browser-process application: registers the app scheme, builds the
// handler, browser view and window once CEF is ready, owns the asset bundle
// and the extension manager, and carries page messages both ways.
//
// Threading: constructed, shut down and destroyed on the main thread, which
// is also CEF's UI thread; every CEF callback arrives there. Only
// SendMessageToPage may be called from other threads (extensions); it hands
// such texts to the UI thread.
class WrapperApp : public CefApp, public CefBrowserProcessHandler {
 public:
  // |exe_dir| and |data_dir| end with "/". |config| is borrowed from main()
  // and outlives this object.
  WrapperApp(const std::string& exe_dir,
             const std::string& data_dir,
             const PackageConfig* config);
  ~WrapperApp() override;

  // CefApp methods:
  void OnBeforeCommandLineProcessing(
      const CefString& process_type,
      CefRefPtr<CefCommandLine> command_line) override;
  void OnRegisterCustomSchemes(
      CefRawPtr<CefSchemeRegistrar> registrar) override;
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override {
    return this;
  }

  // CefBrowserProcessHandler methods (OnContextInitialized and
  // GetDefaultClient: wrapper_app_browser.cc):
  void OnContextInitialized() override;
  bool OnAlreadyRunningAppRelaunch(CefRefPtr<CefCommandLine> command_line,
                                   const CefString& current_directory) override;
  CefRefPtr<CefClient> GetDefaultClient() override;

  // Closes the bundle and unloads the extensions. Called by main() after the
  // message loop has ended and before CefShutdown(), or after CefInitialize
  // has failed.
  void Shutdown();

  // Page messages (wrapper_app_messages.cc). UI thread, except
  // SendMessageToPage, which any thread may call.
  void HandlePageMessage(const std::string& text);
  void SendWrapperInitResponse();
  void SendJsonToPage(const nlohmann::json& message);
  void SendMessageToPage(const std::string& text);

  // Sends the texts that waited for the main browser. UI thread; called once
  // the main browser exists.
  void FlushPendingPageTexts();

  const std::string& base_url() const { return base_url_; }
  // The URL the main browser starts with.
  std::string start_url() const { return base_url_ + config_->main; }
  const std::string& www_dir() const { return www_dir_; }
  // package.json's "cross-origin-isolated". Any thread (read-only).
  bool cross_origin_isolated() const { return config_->cross_origin_isolated; }
  // The page's memory limit in MB, from package.json or the machine.
  int32_t memory_limit_mb() const { return memory_limit_mb_; }
  const AssetBundle& asset_bundle() const { return asset_bundle_; }

 private:
  friend class WrapperAppTestAccess;
  class PageTextDrainTask;

  void OpenAssetBundle();
  void ApplyWindowSettings(CefRefPtr<class WrapperHandler> handler);
  // |size| limited to the work area of the window's display. UI thread.
  CefSize LimitToWorkArea(const CefSize& size) const;
  // The main frame of the main browser, or null while there is none.
  CefRefPtr<CefFrame> GetMainFrame() const;
  // Sends on the UI thread, keeping the text when no main frame exists yet.
  void SendMessageToPageOnUiThread(const std::string& text);
  static void SendProcessMessage(CefRefPtr<CefFrame> frame,
                                 const std::string& text);
  // Keeps a text for the main frame. Any thread.
  void KeepPageText(const std::string& text);

  // Directory of assets.dat; read-only while requests are served.
  AssetBundle asset_bundle_;
  const std::string exe_dir_;
  const std::string www_dir_;
  const std::string data_dir_;
  std::string base_url_;
  const PackageConfig* config_;  // borrowed from main()
  const int32_t memory_limit_mb_;
  FILE* bundle_file_ = nullptr;  // owned; closed by Shutdown()
  // UI thread only; set in OnContextInitialized.
  CefRefPtr<CefBrowserView> browser_view_;
  CefRefPtr<CefWindow> window_;
  // Created by the constructor, deleted by Shutdown().
  std::unique_ptr<ExtensionManager> extension_manager_;

  // The main thread, which CEF uses as its UI thread.
  const std::thread::id ui_thread_id_;
  // Set once Shutdown() has begun; later texts are dropped.
  std::atomic<bool> shutting_down_{false};
  // Texts that arrived before the main frame existed, or from other threads
  // and not yet taken over by the UI thread, in arrival order; the oldest go
  // beyond the bound. Guarded by pending_lock_.
  std::mutex pending_lock_;
  BoundedTextQueue pending_page_texts_;
  // A PageTextDrainTask is on its way to the UI thread. Guarded by
  // pending_lock_.
  bool drain_posted_ = false;

  IMPLEMENT_REFCOUNTING(WrapperApp);
};

// The one WrapperApp of the browser process; set by its constructor, cleared
// by its destructor.
extern WrapperApp* g_wrapper_app;

// Sends one NUL-terminated UTF-8 JSON text to the page; the extension
// manager's way back to the page. Any thread.
void SendToPage(const char* text);

#endif  // CEFWRAPPER_WRAPPER_APP_H_
