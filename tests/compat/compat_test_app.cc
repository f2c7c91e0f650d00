// A small CEF program for cefcompat's own tests. It serves test://app/
// from memory, bridges page messages, and prints what happens on standard
// output ("page: ...", "applied ...", lifecycle events) for the test driver.
//
// Switches: --page=NAME (start page), --commands=a;b;c (window commands run
// one per second once the page says "ready"), --root=DIR (data folder).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <unistd.h>

#include "include/cef_app.h"
#include "include/cef_parser.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"
#include "tests/compat/compat_test_pages.h"

namespace {

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

CefRefPtr<CefWindow> g_window;
std::string g_media_dir;  // --media-dir: files served under media/
std::string g_files_dir;  // --files-dir: files served under files/, read
                          // piece by piece as the program does
// --media-ranges: "ignored" answers media requests with the whole file
// (200) whatever their Range; "ignored-noskip" also has no Skip of its own.
std::string g_media_ranges;

bool ReadFile(const std::string& path, std::string* body) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    return false;
  }
  char buf[65536];
  size_t n;
  body->clear();
  while ((n = std::fread(buf, 1, sizeof(buf), file)) > 0) {
    body->append(buf, n);
  }
  std::fclose(file);
  return true;
}

// Serves one resource, honouring a single "bytes=a-b" range (unless
// --media-ranges says otherwise). "slow.bin" answers through callbacks run
// on another thread. Resources under "current/" are served through CEF's
// current entry points (Open, Read) instead of the older ones the program
// uses (ProcessRequest, ReadResponse), with every Open, Skip and Read
// answered later from another thread.
class TestResourceHandler : public CefResourceHandler {
 public:
  explicit TestResourceHandler(bool current_entry_points)
      : current_(current_entry_points) {}

  bool Open(CefRefPtr<CefRequest> request,
            bool& handle_request,
            CefRefPtr<CefCallback> callback) override {
    if (!current_) {
      return CefResourceHandler::Open(request, handle_request, callback);
    }
    Decide(request);
    handle_request = false;
    PostContinue(callback, 0);
    return true;
  }

  bool ProcessRequest(CefRefPtr<CefRequest> request,
                      CefRefPtr<CefCallback> callback) override {
    if (current_) {
      return false;  // Open must have been asked first
    }
    Decide(request);
    if (slow_) {
      PostContinue(callback, 50);
    } else {
      callback->Continue();
    }
    return true;
  }

  void Decide(CefRefPtr<CefRequest> request) {
    std::string url = request->GetURL();
    std::string path = url.substr(std::string("test://app/").size());
    if (current_) {
      path = path.substr(std::string("current/").size());
    }
    slow_ = path == "slow.bin";
    if (path.compare(0, 6, "files/") == 0 && OpenServedFile(path.substr(6))) {
      // body_ stays empty; reads come from file_.
    } else if (path.compare(0, 6, "media/") == 0 &&
               ReadMediaFile(path.substr(6))) {
      mime_ = "video/ogg";
      ignore_range_ = g_media_ranges.compare(0, 7, "ignored") == 0;
      no_skip_ = g_media_ranges == "ignored-noskip";
    } else if (!FindTestResource(path, &body_, &mime_)) {
      status_ = 404;
      body_ = "not found: " + path;
      mime_ = "text/plain";
    }
    size_t total = file_ ? file_size_ : body_.size();
    end_ = total;
    std::string range = request->GetHeaderByName("Range");
    if (status_ == 200 && !ignore_range_ &&
        range.compare(0, 6, "bytes=") == 0) {
      size_t first = std::strtoul(range.c_str() + 6, nullptr, 10);
      size_t dash = range.find('-');
      size_t last = std::strtoul(range.c_str() + dash + 1, nullptr, 10);
      if (first <= last && last < total) {
        status_ = 206;
        content_range_ = "bytes " + std::to_string(first) + "-" +
                         std::to_string(last) + "/" + std::to_string(total);
        end_ = last + 1;
      }
    }
  }

  void GetResponseHeaders(CefRefPtr<CefResponse> response,
                          int64_t& response_length,
                          CefString& redirectUrl) override {
    response->SetMimeType(mime_);
    if (mime_ == "text/html") {
      response->SetCharset("utf-8");
    }
    response->SetStatus(status_);
    response->SetStatusText(status_ == 404 ? "Not Found" : "OK");
    response->SetHeaderByName("Cache-Control", "no-store", true);
    if (!content_range_.empty()) {
      response->SetHeaderByName("Content-Range", content_range_, true);
    }
    size_t start = status_ == 206 ? end_ - (end_ - RangeStart()) : 0;
    response_length = static_cast<int64_t>(end_ - start);
  }

  bool Skip(int64_t bytes_to_skip,
            int64_t& bytes_skipped,
            CefRefPtr<CefResourceSkipCallback> callback) override {
    if (no_skip_) {
      return CefResourceHandler::Skip(bytes_to_skip, bytes_skipped, callback);
    }
    if (current_) {
      bytes_skipped = 0;
      CefPostTask(
          TID_FILE_USER_VISIBLE,
          base::BindOnce(
              [](CefRefPtr<TestResourceHandler> handler, int64_t n,
                 CefRefPtr<CefResourceSkipCallback> c) {
                handler->position_ += static_cast<size_t>(n);
                c->Continue(n);
              },
              CefRefPtr<TestResourceHandler>(this), bytes_to_skip, callback));
      return true;
    }
    position_ += static_cast<size_t>(bytes_to_skip);
    bytes_skipped = bytes_to_skip;
    return true;
  }

  bool Read(void* data_out,
            int bytes_to_read,
            int& bytes_read,
            CefRefPtr<CefResourceReadCallback> callback) override {
    if (!current_) {
      return CefResourceHandler::Read(data_out, bytes_to_read, bytes_read,
                                      callback);
    }
    bytes_read = 0;
    if (position_ >= end_) {
      return false;
    }
    size_t n = std::min(end_ - position_, static_cast<size_t>(bytes_to_read));
    // |data_out| stays valid until the callback runs.
    CefPostTask(
        TID_FILE_USER_VISIBLE,
        base::BindOnce(
            [](CefRefPtr<TestResourceHandler> handler, void* out, size_t n,
               CefRefPtr<CefResourceReadCallback> c) {
              memcpy(out, handler->body_.data() + handler->position_, n);
              handler->position_ += n;
              c->Continue(static_cast<int>(n));
            },
            CefRefPtr<TestResourceHandler>(this), data_out, n, callback));
    return true;
  }

  bool ReadResponse(void* data_out,
                    int bytes_to_read,
                    int& bytes_read,
                    CefRefPtr<CefCallback> callback) override {
    bytes_read = 0;
    if (current_ || position_ >= end_) {
      return false;
    }
    if (slow_ && !delayed_) {
      // Every other piece comes later, from another thread.
      delayed_ = true;
      CefPostTask(
          TID_FILE_USER_VISIBLE,
          base::BindOnce([](CefRefPtr<CefCallback> c) { c->Continue(); },
                         callback));
      return true;
    }
    delayed_ = false;
    size_t n = std::min(end_ - position_, static_cast<size_t>(bytes_to_read));
    if (file_) {
      n = static_cast<size_t>(
          pread(fileno(file_), data_out, n, static_cast<off_t>(position_)));
      if (static_cast<ssize_t>(n) <= 0) {
        return false;
      }
    } else {
      memcpy(data_out, body_.data() + position_, n);
    }
    position_ += n;
    bytes_read = static_cast<int>(n);
    return true;
  }

  void Cancel() override {}

  ~TestResourceHandler() override {
    if (file_) {
      std::fclose(file_);
    }
  }

 private:
  static void PostContinue(CefRefPtr<CefCallback> callback, int64_t delay_ms) {
    CefPostDelayedTask(
        TID_FILE_USER_VISIBLE,
        base::BindOnce([](CefRefPtr<CefCallback> c) { c->Continue(); },
                       callback),
        delay_ms);
  }

  bool OpenServedFile(const std::string& name) {
    if (g_files_dir.empty() || name.find("..") != std::string::npos) {
      return false;
    }
    file_ = std::fopen((g_files_dir + "/" + name).c_str(), "rb");
    if (!file_) {
      return false;
    }
    std::fseek(file_, 0, SEEK_END);
    file_size_ = static_cast<size_t>(std::ftell(file_));
    size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    mime_ = ext == ".html" ? "text/html"
            : ext == ".js" ? "text/javascript"
                           : "application/octet-stream";
    return true;
  }

  bool ReadMediaFile(const std::string& name) {
    return !g_media_dir.empty() && name.find('/') == std::string::npos &&
           ReadFile(g_media_dir + "/" + name, &body_);
  }

  size_t RangeStart() const {
    return std::strtoul(content_range_.c_str() + 6, nullptr, 10);
  }

  int status_ = 200;
  std::string body_;
  std::string mime_;
  std::string content_range_;
  size_t end_ = 0;
  size_t position_ = 0;
  bool slow_ = false;
  bool ignore_range_ = false;
  bool no_skip_ = false;
  const bool current_;  // Open and Read instead of ProcessRequest and
                        // ReadResponse; answers from another thread
  bool delayed_ = false;
  FILE* file_ = nullptr;
  size_t file_size_ = 0;
  IMPLEMENT_REFCOUNTING(TestResourceHandler);
};

class TestSchemeFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name,
                                       CefRefPtr<CefRequest> request) override {
    std::string url = request->GetURL();
    return new TestResourceHandler(url.rfind("test://app/current/", 0) == 0);
  }
  IMPLEMENT_REFCOUNTING(TestSchemeFactory);
};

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

int HandleXError(Display* display, XErrorEvent* event) {
  Print("x error " + std::to_string(event->error_code) + " request " +
        std::to_string(event->request_code));
  return 0;
}

void ApplyCommand(const std::string& command) {
  if (command == "x-error") {
    // A request on a window that does not exist: BadWindow (3).
    Display* display = cef_get_xdisplay();
    XMapWindow(display, 0x1);
    XSync(display, False);
    Print("applied x-error");
    return;
  }
  if (!g_window) {
    return;
  }
  if (command.compare(0, 4, "pos:") == 0) {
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
    bool cancel = frame->IsMain() && url.compare(0, 11, "test://app/") != 0 &&
                  url.compare(0, 17, "http://127.0.0.1:") != 0;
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
    if (errorCode != ERR_ABORTED) {
      frame->LoadURL("data:text/html,failed");
    }
  }

  void OnTitleChange(CefRefPtr<CefBrowser> browser,
                     const CefString& title) override {
    CefRefPtr<CefBrowserView> view = CefBrowserView::GetForBrowser(browser);
    if (view && view->GetWindow()) {
      view->GetWindow()->SetTitle(title);
    }
  }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
    browsers_.push_back(browser);
    Print(browser->IsPopup() ? "after created popup" : "after created");
  }

  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    Print(browser->IsPopup() ? "before close popup" : "before close");
    for (auto it = browsers_.begin(); it != browsers_.end(); ++it) {
      if ((*it)->IsSame(browser)) {
        browsers_.erase(it);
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
      return false;
    }
    std::string text = message->GetArgumentList()->GetString(0);
    // Round trips of the benchmark are not printed, as in the bare program.
    if (text != "rt") {
      Print("page: " + text);
    }
    if (text == "ready") {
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
  std::vector<CefRefPtr<CefBrowser>> browsers_;
  IMPLEMENT_REFCOUNTING(TestClient);
};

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
    view_ = nullptr;
  }
  bool CanClose(CefRefPtr<CefWindow> window) override {
    CefRefPtr<CefBrowser> browser = view_ ? view_->GetBrowser() : nullptr;
    bool can = !browser || browser->GetHost()->TryCloseBrowser();
    Print(std::string("can close ") + (can ? "yes" : "no"));
    return can;
  }
  CefSize GetPreferredSize(CefRefPtr<CefView> view) override {
    return CefSize(800, 600);
  }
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
    CefRegisterSchemeHandlerFactory("test", "app", new TestSchemeFactory());
    CefRefPtr<CefBrowserView> view = CefBrowserView::CreateBrowserView(
        new TestClient(commands_), url_.empty() ? "test://app/" + page_ : url_,
        CefBrowserSettings(), nullptr, nullptr, new TestViewDelegate());
    g_window = CefWindow::CreateTopLevelWindow(new TestWindowDelegate(view));
    g_window->CenterWindow(CefSize(640, 400));
    Print("context initialized");
  }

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
  int exit_code = CefExecuteProcess(main_args, nullptr, nullptr);
  if (exit_code >= 0) {
    return exit_code;
  }
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(argc, argv);
  std::string page = command_line->GetSwitchValue("page");
  g_media_dir = command_line->GetSwitchValue("media-dir").ToString();
  g_files_dir = command_line->GetSwitchValue("files-dir").ToString();
  g_media_ranges = command_line->GetSwitchValue("media-ranges").ToString();
  std::string start_url = command_line->GetSwitchValue("url");
  std::vector<std::string> commands =
      Split(command_line->GetSwitchValue("commands"), ';');

  if (command_line->HasSwitch("x-handler")) {
    XSetErrorHandler(HandleXError);
  }

  CefSettings settings;
  settings.no_sandbox = true;
  std::string root = command_line->GetSwitchValue("root");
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
  if (!CefInitialize(main_args, settings, app, nullptr)) {
    Print("initialize failed");
    return CefGetExitCode();
  }
  CefRunMessageLoop();
  Print("loop ended");
  g_window = nullptr;
  CefShutdown();
  return 0;
}
