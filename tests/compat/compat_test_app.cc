// A small CEF program for cefcompat's own tests. It serves test://app/
// (compat_test_scheme.h), bridges page messages, and prints what happens on
// standard output ("page: ...", "applied ...", lifecycle events) for the
// test driver.
//
// Switches: --page=NAME (start page), --commands=a;b;c (window commands run
// one per second once the page says "ready"), --root=DIR (data folder),
// --media-dir, --files-dir, --media-ranges (see TestSchemeSources).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "include/cef_app.h"
#include "include/cef_parser.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/compat/compat_test_scheme.h"

namespace {

// Flushes after each line because standard output is block-buffered when it goes to a pipe; the
// driver would otherwise see lines late, or lose them if the process died.
void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Set once the context is initialized, used by the delayed commands, and released in main before
// CefShutdown, which must not run while CEF references are still held.
CefRefPtr<CefWindow> g_window;
// The last browser that closed, kept past its view and window.
CefRefPtr<CefBrowser> g_closed_browser;
TestSchemeSources g_scheme_sources;  // from the switches, for the handlers

// Empty parts are dropped, so "a;;b" gives two parts and an empty text gives none.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, sep)) {
    if (!part.empty()) {
      parts.push_back(part);
    }
  }
  return parts;
}

// Reports the error and lets the program go on, whereas Xlib's default handler ends the process.
// Xlib ignores the returned value.
int HandleXError(Display* display, XErrorEvent* event) {
  Print("x error " + std::to_string(event->error_code) + " request " +
        std::to_string(event->request_code));
  return 0;
}

// Runs one command from --commands on the UI thread. "x-error" comes before the window check
// because it needs only the display; the others act on g_window and print nothing if it is null.
void ApplyCommand(const std::string& command) {
  if (command == "x-error") {
    // A request on a window that does not exist: BadWindow (3).
    Display* display = cef_get_xdisplay();
    XMapWindow(display, 0x1);
    // Xlib queues requests, so this waits until the server has handled the bad one. Its error is
    // therefore reported before the "applied" line.
    XSync(display, False);
    Print("applied x-error");
    return;
  }
  if (!g_window) {
    return;
  }
  if (command.compare(0, 4, "pos:") == 0) {
    // Expects two numbers: "pos:10,20" loses its four-character prefix, and "10,20" splits into x
    // 10 and y 20.
    auto xy = Split(command.substr(4), ',');
    g_window->SetPosition(
        CefPoint(std::atoi(xy[0].c_str()), std::atoi(xy[1].c_str())));
  } else if (command.compare(0, 5, "size:") == 0) {
    auto wh = Split(command.substr(5), ',');
    g_window->SetSize(
        CefSize(std::atoi(wh[0].c_str()), std::atoi(wh[1].c_str())));
  } else if (command == "fullscreen") {
    g_window->SetFullscreen(true);
  } else if (command == "close") {
    g_window->Close();
  }
  Print("applied " + command);
}

// One object is the client and all of its handlers. OnBeforePopup leaves the client argument
// alone, so an allowed popup shares this object with the first browser, and browsers_ tracks both.
// The page drives it through process messages: each text is echoed, and "ready" also starts the
// commands.
class TestClient : public CefClient,
                   public CefLifeSpanHandler,
                   public CefLoadHandler,
                   public CefRequestHandler,
                   public CefPermissionHandler,
                   public CefDisplayHandler {
 public:
  explicit TestClient(std::vector<std::string> commands)
      : commands_(commands) {}

  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefPermissionHandler> GetPermissionHandler() override {
    return this;
  }

  bool OnBeforePopup(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      int popup_id,
      const CefString& target_url,
      const CefString& target_frame_name,
      CefLifeSpanHandler::WindowOpenDisposition target_disposition,
      bool user_gesture,
      const CefPopupFeatures& popupFeatures,
      CefWindowInfo& windowInfo,
      CefRefPtr<CefClient>& client,
      CefBrowserSettings& settings,
      CefRefPtr<CefDictionaryValue>& extra_info,
      bool* no_javascript_access) override {
    std::string url = target_url;
    Print("popup " + std::to_string(target_disposition) + " " + url);
    return url.find("allow") == std::string::npos;
  }

  // Main-frame navigations stay on test://app/.
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefRequest> request,
                      bool user_gesture,
                      bool is_redirect) override {
    std::string url = request->GetURL();
    bool late = url.find("cancel-late") != std::string::npos;
    bool cancel = frame->IsMain() &&
                  (late || (url.compare(0, 11, "test://app/") != 0 &&
                            url.compare(0, 17, "http://127.0.0.1:") != 0));
    if (late) {
      // A slow decision: the refused connection fails the load meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    Print(std::string("browse ") + (cancel ? "cancel " : "allow ") + url);
    return cancel;
  }

  bool OnShowPermissionPrompt(
      CefRefPtr<CefBrowser> browser,
      uint64_t prompt_id,
      const CefString& requesting_origin,
      uint32_t requested_permissions,
      CefRefPtr<CefPermissionPromptCallback> callback) override {
    Print("prompt " + std::to_string(requested_permissions) + " " +
          requesting_origin.ToString());
    // Grants whatever was asked without showing a prompt; returning true tells CEF that the
    // callback takes care of the request.
    callback->Continue(CEF_PERMISSION_RESULT_ACCEPT);
    return true;
  }

  void OnLoadError(CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefFrame> frame,
                   ErrorCode errorCode,
                   const CefString& errorText,
                   const CefString& failedUrl) override {
    Print(std::string("load error ") + (frame->IsMain() ? "main " : "sub ") +
          std::to_string(errorCode) + " " + errorText.ToString() + " " +
          failedUrl.ToString());
    // A navigation cancelled in OnBeforeBrowse is reported as ERR_ABORTED. Loading the replacement
    // then would throw away the page that the cancellation was meant to keep.
    if (errorCode != ERR_ABORTED) {
      frame->LoadURL("data:text/html,failed");
    }
  }

  void OnTitleChange(CefRefPtr<CefBrowser> browser,
                     const CefString& title) override {
    CefRefPtr<CefBrowserView> view = CefBrowserView::GetForBrowser(browser);
    // A browser may have no view, or a view that is in no window, so both are checked before the
    // title is set.
    if (view && view->GetWindow()) {
      view->GetWindow()->SetTitle(title);
    }
  }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
    browsers_.push_back(browser);
    Print(browser->IsPopup() ? "after created popup" : "after created");
  }

  // Forgets the closed browser and ends the message loop once none is left. Closing a popup while
  // the main browser is open, or the other way round, keeps the loop running.
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    Print(browser->IsPopup() ? "before close popup" : "before close");
    g_closed_browser = browser;
    for (auto it = browsers_.begin(); it != browsers_.end(); ++it) {
      // Compares with IsSame because two references to one browser need not be the same pointer.
      if ((*it)->IsSame(browser)) {
        browsers_.erase(it);
        // Erasing invalidates the iterator, so the loop must stop here.
        break;
      }
    }
    if (browsers_.empty()) {
      CefQuitMessageLoop();
    }
  }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    if (message->GetName() != "to_browser") {
      // False tells CEF that the message was not handled here.
      return false;
    }
    std::string text = message->GetArgumentList()->GetString(0);
    // Round trips of the benchmark are not printed, as in the bare program.
    if (text != "rt") {
      Print("page: " + text);
    }
    if (text == "ready") {
      // Three commands run 500, 1500 and 2500 ms after "ready". They are posted as tasks, so the
      // echo below is sent before the first one runs. Each further "ready" schedules the whole
      // list again.
      int64_t delay = 500;
      for (const std::string& command : commands_) {
        CefPostDelayedTask(TID_UI, base::BindOnce(&ApplyCommand, command),
                           delay);
        delay += 1000;
      }
    }
    CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create("to_page");
    reply->GetArgumentList()->SetString(0, "echo:" + text);
    frame->SendProcessMessage(PID_RENDERER, reply);
    return true;
  }

 private:
  std::vector<std::string> commands_;
  // Browsers now open, popups included.
  std::vector<CefRefPtr<CefBrowser>> browsers_;
  IMPLEMENT_REFCOUNTING(TestClient);
};

// Ties the browser view to its window: the view is added when the window is created, asked for its
// browser when the window wants to close, and released when the window is destroyed.
class TestWindowDelegate : public CefWindowDelegate {
 public:
  explicit TestWindowDelegate(CefRefPtr<CefBrowserView> view) : view_(view) {}

  void OnWindowCreated(CefRefPtr<CefWindow> window) override {
    window->AddChildView(view_);
    window->Show();
    view_->RequestFocus();
  }
  void OnWindowDestroyed(CefRefPtr<CefWindow> window) override {
    Print("window destroyed");
    // Drops this object's hold on the view so that it can go away with the window; CanClose allows
    // for the null.
    view_ = nullptr;
  }
  bool CanClose(CefRefPtr<CefWindow> window) override {
    CefRefPtr<CefBrowser> browser = view_ ? view_->GetBrowser() : nullptr;
    // TryCloseBrowser starts the browser's close and returns false until the browser is ready to
    // go. One window can therefore print "can close no" before "can close yes".
    bool can = !browser || browser->GetHost()->TryCloseBrowser();
    Print(std::string("can close ") + (can ? "yes" : "no"));
    return can;
  }
  CefSize GetPreferredSize(CefRefPtr<CefView> view) override {
    return CefSize(800, 600);
  }
  // An Alloy style window can host only Alloy style browser views, so TestViewDelegate has to
  // return the same style.
  cef_runtime_style_t GetWindowRuntimeStyle() override {
    return CEF_RUNTIME_STYLE_ALLOY;
  }

 private:
  CefRefPtr<CefBrowserView> view_;
  IMPLEMENT_REFCOUNTING(TestWindowDelegate);
};

class TestViewDelegate : public CefBrowserViewDelegate {
 public:
  cef_runtime_style_t GetBrowserRuntimeStyle() override {
    return CEF_RUNTIME_STYLE_ALLOY;
  }
  IMPLEMENT_REFCOUNTING(TestViewDelegate);
};

// Used by the browser process. CEF asks for the custom schemes during CefInitialize, and
// OnContextInitialized later creates the window and the first browser.
class TestApp : public CefApp, public CefBrowserProcessHandler {
 public:
  TestApp(std::string page, std::vector<std::string> commands, std::string url)
      : page_(page), commands_(commands), url_(url) {}

  void OnRegisterCustomSchemes(
      CefRawPtr<CefSchemeRegistrar> registrar) override {
    registrar->AddCustomScheme("test", CEF_SCHEME_OPTION_STANDARD |
                                           CEF_SCHEME_OPTION_SECURE |
                                           CEF_SCHEME_OPTION_FETCH_ENABLED);
  }
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override {
    return this;
  }

  void OnContextInitialized() override {
    CEF_REQUIRE_UI_THREAD();
    // Registered before the browser exists, so that its first request already finds the factory.
    CefRegisterSchemeHandlerFactory("test", "app",
                                    CreateTestSchemeFactory(g_scheme_sources));
    CefRefPtr<CefBrowserView> view = CefBrowserView::CreateBrowserView(
        new TestClient(commands_), url_.empty() ? "test://app/" + page_ : url_,
        CefBrowserSettings(), nullptr, nullptr, new TestViewDelegate());
    // OnWindowCreated runs inside this call, while g_window is still unset.
    g_window = CefWindow::CreateTopLevelWindow(new TestWindowDelegate(view));
    g_window->CenterWindow(CefSize(640, 400));
    Print("context initialized");
  }

  // Called in the running instance when a second one starts on the same root cache path. Returning
  // true stops CEF's default handling of the relaunch; the printed switch and folder show what was
  // passed on.
  bool OnAlreadyRunningAppRelaunch(
      CefRefPtr<CefCommandLine> command_line,
      const CefString& current_directory) override {
    Print(
        "relaunch switch=" + command_line->GetSwitchValue("marker").ToString() +
        " cwd=" + current_directory.ToString());
    return true;
  }

 private:
  std::string page_;
  std::vector<std::string> commands_;
  std::string url_;  // --url: start URL instead of a test page
  IMPLEMENT_REFCOUNTING(TestApp);
};

}  // namespace

int main(int argc, char* argv[]) {
  CefMainArgs main_args(argc, argv);
  // CEF starts this same executable for its helper processes. In those the call returns an exit
  // code of zero or more when the work is done; in the browser process it returns -1 at once, so
  // nothing else may come before it.
  int exit_code = CefExecuteProcess(main_args, nullptr, nullptr);
  if (exit_code >= 0) {
    return exit_code;
  }
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(argc, argv);
  std::string page = command_line->GetSwitchValue("page");
  g_scheme_sources.media_dir =
      command_line->GetSwitchValue("media-dir").ToString();
  g_scheme_sources.files_dir =
      command_line->GetSwitchValue("files-dir").ToString();
  g_scheme_sources.media_ranges =
      command_line->GetSwitchValue("media-ranges").ToString();
  std::string start_url = command_line->GetSwitchValue("url");
  std::vector<std::string> commands =
      Split(command_line->GetSwitchValue("commands"), ';');

  if (command_line->HasSwitch("x-handler")) {
    // Xlib has one error handler for the whole process, so this one is not limited to the
    // connection used by "x-error".
    XSetErrorHandler(HandleXError);
  }

  CefSettings settings;
  settings.no_sandbox = true;
  std::string root = command_line->GetSwitchValue("root");
  // The cache path must lie inside the root cache path. With a folder on disk, a later run with
  // the same --root can find the stored data again; without one, the profile is kept in memory.
  if (!root.empty()) {
    CefString(&settings.root_cache_path) = root;
    CefString(&settings.cache_path) = root + "/cache";
  }
  if (command_line->HasSwitch("debug-port")) {
    settings.remote_debugging_port = std::atoi(
        command_line->GetSwitchValue("debug-port").ToString().c_str());
  }
  CefRefPtr<TestApp> app =
      new TestApp(page.empty() ? "fetch.html" : page, commands, start_url);
  // Also fails when another instance already uses the same root cache path and has been given the
  // command line; the exit code tells the cases apart.
  if (!CefInitialize(main_args, settings, app, nullptr)) {
    Print("initialize failed");
    return CefGetExitCode();
  }
  // Blocks until OnBeforeClose has seen the last browser go.
  CefRunMessageLoop();
  Print("loop ended");
  g_window = nullptr;
  if (g_closed_browser) {
    // Its window and browser view are gone: no view is handed out for it.
    Print(CefBrowserView::GetForBrowser(g_closed_browser) ? "closed view kept"
                                                          : "closed view gone");
    g_closed_browser = nullptr;
  }
  CefShutdown();
  return 0;
}
