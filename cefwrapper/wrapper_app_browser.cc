// The browser-process side that CEF starts once its context is ready: the
// app scheme's handler factory, the client handler, the browser view and the
// top-level window. Apart from the rest of WrapperApp, which those handlers
// call back into.

#include "cefwrapper/wrapper_app.h"

#include "cefwrapper/assets/app_scheme_handler.h"
#include "cefwrapper/path_util.h"
#include "cefwrapper/wrapper_browser_view_delegate.h"
#include "cefwrapper/wrapper_handler.h"
#include "cefwrapper/wrapper_window_delegate.h"
#include "include/cef_image.h"
#include "include/wrapper/cef_helpers.h"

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

CefRefPtr<CefClient> WrapperApp::GetDefaultClient() {
  CEF_REQUIRE_UI_THREAD();
  return WrapperHandler::GetInstance();
}
