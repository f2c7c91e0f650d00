/*
 * Stands in for the CEF objects the program talks to, so that tests run without a browser or a
 * window on screen. A test gives the fakes their answers through constructors or public fields,
 * passes them to the code under test, then reads the recorded calls back from public fields.
 * References run one way, from view to browser to frame and host, so no cycle keeps the fakes
 * alive. The records have no lock: read them only when no other thread can still be calling the
 * fake.
 */
#ifndef TESTS_UNIT_WRAPPER_FAKES_H_
#define TESTS_UNIT_WRAPPER_FAKES_H_

// Recording fakes of CEF's abstract classes for the program's unit tests.
// Every method a fake does not override comes from the generated stubs and
// does nothing.

#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cef_stubs.h"
#include "cefwrapper/wrapper_app.h"

// Reaches WrapperApp's views, which only OnContextInitialized sets otherwise.
class WrapperAppTestAccess {
 public:
  // The app and the test then share the same two objects, so what the app does to its window can
  // be read through the test's own pointer. Earlier views are replaced.
  static void SetViews(WrapperApp* app,
                       CefRefPtr<CefBrowserView> browser_view,
                       CefRefPtr<CefWindow> window) {
    app->browser_view_ = browser_view;
    app->window_ = window;
  }
};

// A display with a fixed work area.
class FakeDisplay : public StubCefDisplay {
 public:
  explicit FakeDisplay(const CefRect& work_area) : work_area_(work_area) {}
  CefRect GetWorkArea() override { return work_area_; }

 private:
  const CefRect work_area_;
  // Supplies the reference counting CEF's base class asks for. The object deletes itself when its
  // last CefRefPtr goes, so make fakes with new and hold them in a CefRefPtr, not on the stack.
  IMPLEMENT_REFCOUNTING(FakeDisplay);
};

// Records the window operations the program performs, one line each.
class FakeWindow : public StubCefWindow {
 public:
  CefRefPtr<CefDisplay> GetDisplay() override { return display; }
  void SetFullscreen(bool fullscreen) override {
    calls.push_back(std::string("SetFullscreen ") + (fullscreen ? "1" : "0"));
  }
  void SetPosition(const CefPoint& position) override {
    calls.push_back("SetPosition " + std::to_string(position.x) + "," +
                    std::to_string(position.y));
  }
  void SetSize(const CefSize& size) override {
    calls.push_back("SetSize " + std::to_string(size.width) + "x" +
                    std::to_string(size.height));
  }
  void SetTitle(const CefString& title) override {
    calls.push_back("SetTitle " + title.ToString());
  }
  void Activate() override { calls.push_back("Activate"); }

  // One list for all recorded operations, so comparing it whole checks their order too, and that
  // nothing else was recorded. A size of 320 by 200 reads "SetSize 320x200".
  std::vector<std::string> calls;
  CefRefPtr<CefDisplay> display;  // none unless a test sets one

 private:
  IMPLEMENT_REFCOUNTING(FakeWindow);
};

// A frame that records the process messages sent through it (name and
// argument 0) and the URLs it is told to load.
class FakeFrame : public StubCefFrame {
 public:
  explicit FakeFrame(bool is_main = true) : is_main_(is_main) {}

  bool IsValid() override { return true; }
  bool IsMain() override { return is_main_; }
  void LoadURL(const CefString& url) override {
    loaded_urls.push_back(url.ToString());
  }
  void SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override {
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    // Each message adds one entry to each of three lists, so index i in sent, targets and
    // send_threads means the same message. Arguments after the first are not recorded.
    sent.emplace_back(message->GetName().ToString(),
                      args->GetString(0).ToString());
    targets.push_back(target_process);
    // Runs on the caller's thread, so this tells a test which thread sent the message.
    send_threads.push_back(std::this_thread::get_id());
  }

  std::vector<std::pair<std::string, std::string>> sent;
  std::vector<CefProcessId> targets;
  std::vector<std::thread::id> send_threads;
  std::vector<std::string> loaded_urls;

 private:
  const bool is_main_;
  IMPLEMENT_REFCOUNTING(FakeFrame);
};

class FakeBrowserHost : public StubCefBrowserHost {
 public:
  explicit FakeBrowserHost(cef_runtime_style_t style) : style_(style) {}
  cef_runtime_style_t GetRuntimeStyle() override { return style_; }

 private:
  const cef_runtime_style_t style_;
  IMPLEMENT_REFCOUNTING(FakeBrowserHost);
};

class FakeBrowser : public StubCefBrowser {
 public:
  explicit FakeBrowser(CefRefPtr<CefFrame> main_frame)
      : main_frame_(main_frame),
        host_(new FakeBrowserHost(CEF_RUNTIME_STYLE_ALLOY)) {}

  CefRefPtr<CefFrame> GetMainFrame() override { return main_frame_; }
  CefRefPtr<CefBrowserHost> GetHost() override { return host_; }
  // Identity of the object decides: two fakes over the same frame are still different browsers.
  bool IsSame(CefRefPtr<CefBrowser> that) override {
    return that.get() == this;
  }
  void Reload() override { ++reloads; }

  int reloads = 0;

 private:
  CefRefPtr<CefFrame> main_frame_;
  CefRefPtr<CefBrowserHost> host_;
  IMPLEMENT_REFCOUNTING(FakeBrowser);
};

// A browser view whose browser the test may set or take away.
class FakeBrowserView : public StubCefBrowserView {
 public:
  CefRefPtr<CefBrowser> GetBrowser() override { return browser; }

  CefRefPtr<CefBrowser> browser;

 private:
  IMPLEMENT_REFCOUNTING(FakeBrowserView);
};

class FakeRequest : public StubCefRequest {
 public:
  explicit FakeRequest(std::string url, std::string range = std::string())
      : url_(std::move(url)), range_(std::move(range)) {}

  CefString GetURL() override { return url_; }
  CefString GetHeaderByName(const CefString& name) override {
    // Matches the exact spelling "Range". A request made without a range and any other header name
    // both read as empty.
    return name.ToString() == "Range" ? range_ : std::string();
  }

 private:
  const std::string url_;
  const std::string range_;
  IMPLEMENT_REFCOUNTING(FakeRequest);
};

// Records what the handler sets on the response.
class FakeResponse : public StubCefResponse {
 public:
  void SetMimeType(const CefString& mime_type) override {
    this->mime_type = mime_type.ToString();
  }
  void SetCharset(const CefString& charset) override {
    this->charset = charset.ToString();
  }
  void SetStatus(int status) override { this->status = status; }
  void SetStatusText(const CefString& status_text) override {
    this->status_text = status_text.ToString();
  }
  void SetHeaderByName(const CefString& name,
                       const CefString& value,
                       bool overwrite) override {
    // The last value wins whatever |overwrite| says, and names differing in case are separate
    // keys.
    headers[name.ToString()] = value.ToString();
  }

  std::string mime_type;
  std::string charset;
  int status = 0;
  std::string status_text;
  std::map<std::string, std::string> headers;

 private:
  IMPLEMENT_REFCOUNTING(FakeResponse);
};

class FakeCallback : public StubCefCallback {
 public:
  void Continue() override { ++continued; }
  void Cancel() override { ++cancelled; }

  // Counts rather than flags, so that a test can notice a callback answered twice.
  int continued = 0;
  int cancelled = 0;

 private:
  IMPLEMENT_REFCOUNTING(FakeCallback);
};

#endif  // TESTS_UNIT_WRAPPER_FAKES_H_
