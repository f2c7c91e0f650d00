// WrapperHandler's decisions: navigation limits, external links, the error
// page, page messages, and the permission handler.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cefwrapper/package_config.h"
#include "cefwrapper/wrapper_app.h"
#include "cefwrapper/wrapper_handler.h"
#include "test_util.h"
#include "wrapper_fakes.h"

namespace {

// Undoes %XX escapes: for "%2B", i is 0 and 0 + 2 < 3, so "2B" is read as hex 43, which is '+',
// and i skips both digits. A '%' with fewer than two characters after it is copied as it stands;
// one followed by no hex digit makes std::stoi throw.
std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Collects 6 bits per character and gives out a byte whenever 8 are there. For "SGk=": S is 18 and
// G is 6, so value is 1158 with 12 bits, and 1158 >> 4 is 72, 'H'; k is 36, making 10 bits, and
// the low byte of 74148 >> 2 is 105, 'i'. The 2 bits left over are dropped.
std::string Base64Decode(const std::string& text) {
  const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int bits = 0;
  // Unsigned: the older bits shift out of it (only the low 14 are read).
  unsigned value = 0;
  for (char c : text) {
    const size_t index = alphabet.find(c);
    if (index == std::string::npos) {
      continue;  // padding
    }
    value = (value << 6) | static_cast<unsigned>(index);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

class FakeMediaAccessCallback : public StubCefMediaAccessCallback {
 public:
  void Continue(uint32_t allowed_permissions) override {
    allowed.push_back(allowed_permissions);
  }
  std::vector<uint32_t> allowed;

 private:
  IMPLEMENT_REFCOUNTING(FakeMediaAccessCallback);
};

class FakePermissionPromptCallback : public StubCefPermissionPromptCallback {
 public:
  void Continue(cef_permission_request_result_t result) override {
    results.push_back(result);
  }
  std::vector<cef_permission_request_result_t> results;

 private:
  IMPLEMENT_REFCOUNTING(FakePermissionPromptCallback);
};

// Builds a real WrapperApp and WrapperHandler over fakes: the app gets the view and window, the
// view gives out browser_, and browser_ gives out frame_. Tests call the handler's CEF callbacks
// directly and read the results from return values, the fakes' records and stderr.
class WrapperHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    config_.memory_limit_mb = 384;
    app_ = new WrapperApp(dir_.path(), dir_.path() + "data/", &config_);
    window_ = new FakeWindow();
    frame_ = new FakeFrame(true);
    view_ = new FakeBrowserView();
    browser_ = new FakeBrowser(frame_);
    view_->browser = browser_;
    WrapperAppTestAccess::SetViews(app_.get(), view_, window_);
    handler_ = new WrapperHandler(true, app_.get());
  }

  void TearDown() override {
    // The handler was built with a raw pointer to the app, so the test's reference to it goes
    // before the app shuts down.
    handler_ = nullptr;
    app_->Shutdown();
  }

  // True means the navigation is cancelled, as CEF reads OnBeforeBrowse. The frame is a new fake
  // for each call, apart from frame_; the last two arguments stand for a user gesture and no
  // redirect.
  bool Browse(const std::string& url, bool main_frame) {
    return handler_->OnBeforeBrowse(browser_, new FakeFrame(main_frame),
                                    new FakeRequest(url), true, false);
  }

  // True means CEF must not open the popup. |disposition| is an int so that a test can loop over
  // the values.
  bool Popup(const std::string& url,
             int disposition,
             bool user_gesture = true) {
    CefPopupFeatures features;
    CefWindowInfo window_info;
    CefRefPtr<CefClient> client;
    CefBrowserSettings settings;
    CefRefPtr<CefDictionaryValue> extra_info;
    bool no_javascript_access = false;
    return handler_->OnBeforePopup(
        browser_, frame_, 1, url, "",
        static_cast<CefLifeSpanHandler::WindowOpenDisposition>(disposition),
        user_gesture, features, window_info, client, settings, extra_info,
        &no_javascript_access);
  }

  // Members are destroyed in reverse order, so the folder and config_, to which app_ was given a
  // pointer, outlast the fixture's references to the app and the handler.
  TempDir dir_;
  PackageConfig config_;
  CefRefPtr<WrapperApp> app_;
  CefRefPtr<FakeWindow> window_;
  CefRefPtr<FakeFrame> frame_;
  CefRefPtr<FakeBrowserView> view_;
  CefRefPtr<FakeBrowser> browser_;
  CefRefPtr<WrapperHandler> handler_;
};

TEST_F(WrapperHandlerTest, MainFrameNavigationStaysInsideTheApp) {
  const struct {
    const char* url;
    bool main_frame;
    bool cancelled;
  } cases[] = {
      {"app://localhost/", true, false},
      {"app://localhost/level/2.html?x=1#y", true, false},
      {"app://localhost", true, true},
      {"app://localhostile/", true, true},
      {"APP://localhost/", true, true},
      {"https://example.com/", true, true},
      {"data:text/html,hi", true, true},
      {"", true, true},
      {"https://example.com/", false, false},
      {"file:///etc/passwd", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Browse(c.url, c.main_frame), c.cancelled)
        << c.url << " main=" << c.main_frame;
  }
}

// The children of this process, running or ended but not reaped.
std::vector<pid_t> ChildProcesses() {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (!proc) {
    return children;
  }
  while (dirent* entry = readdir(proc)) {
    const std::string stat =
        ReadFile(std::string("/proc/") + entry->d_name + "/stat");
    // pid (comm) state ppid ...; comm may hold spaces and parentheses.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
      continue;
    }
    char state = 0;
    int ppid = 0;
    // For "812 (a) b) Z 700" the text after the last ')' gives state Z and parent 700. The state
    // is read just to get past it, so an ended child that nobody has waited for counts too.
    if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 &&
        ppid == getpid()) {
      children.push_back(atoi(entry->d_name));
    }
  }
  closedir(proc);
  return children;
}

// Waits (bounded) until |done| holds.
template <typename Predicate>
bool WaitFor(Predicate done) {
  // At most 200 sleeps of 50 ms, about 10 s, and one more check after the last sleep.
  for (int i = 0; i < 200; ++i) {
    if (done()) {
      return true;
    }
    usleep(50 * 1000);
  }
  return done();
}

TEST_F(WrapperHandlerTest, NewWindowsAndTabsAreAlwaysCancelled) {
  // A refused scheme starts nothing, so only the dispositions are seen here.
  const char* old_path = getenv("PATH");
  // Copied, because setenv may invalidate the text getenv points to.
  const std::string saved_path = old_path ? old_path : "";
  setenv("PATH", (dir_.path() + "nothing-here").c_str(), 1);
  for (int disposition = 0; disposition <= 11; ++disposition) {
    // True for the values 3 to 8, which the handler must cancel; for the others it returns false
    // and CEF goes on.
    const bool external = disposition >= 3 && disposition <= 8;
    EXPECT_EQ(Popup("file:///etc/passwd", disposition), external)
        << disposition;
  }
  setenv("PATH", saved_path.c_str(), 1);
}

// An https link with a gesture is one the handler tries to hand over. With no xdg-open on PATH
// that cannot work, and the popup must still be cancelled.
TEST_F(WrapperHandlerTest, PopupsAreCancelledEvenWithoutXdgOpen) {
  const char* old_path = getenv("PATH");
  const std::string saved_path = old_path ? old_path : "";
  setenv("PATH", (dir_.path() + "nothing-here").c_str(), 1);
  EXPECT_TRUE(Popup("https://example.com/", CEF_WOD_NEW_WINDOW));
  setenv("PATH", saved_path.c_str(), 1);
}

TEST_F(WrapperHandlerTest, WebLinksWithAGestureGoToXdgOpenAsOneArgument) {
  // A recording xdg-open first on PATH.
  const std::string bin = dir_.path() + "bin/";
  const std::string log = dir_.path() + "xdg-open.log";
  // Logs the argument count, then each argument on a line of its own, so an address split at its
  // space would show as argc=2 or more. The exit status of 3 checks that a failing xdg-open is
  // reaped too.
  WriteFile(bin + "xdg-open",
            "#!/bin/sh\n"
            "echo \"argc=$#\" >> '" +
                log +
                "'\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                log +
                "'; done\n"
                "exit 3\n");
  ASSERT_EQ(chmod((bin + "xdg-open").c_str(), 0755), 0);
  const char* old_path = getenv("PATH");
  const std::string saved_path = old_path ? old_path : "";
  setenv("PATH", (bin + ":" + saved_path).c_str(), 1);

  // Holds a space, both forms of command substitution and both quotes. If a shell read it on the
  // way, the text would arrive changed or split, and touch could create the file looked for below.
  const std::string tricky =
      "https://example.com/a b?q=$(touch " + dir_.path() + "pwned)&x=`id`;'\"";
  // Refused before anything starts: other schemes, no gesture.
  EXPECT_TRUE(Popup("smb://host/x.desktop", CEF_WOD_NEW_FOREGROUND_TAB));
  EXPECT_TRUE(Popup("", CEF_WOD_NEW_FOREGROUND_TAB));
  EXPECT_TRUE(Popup(tricky, CEF_WOD_NEW_FOREGROUND_TAB, false));
  // The first with a gesture goes out.
  EXPECT_TRUE(Popup(tricky, CEF_WOD_NEW_FOREGROUND_TAB));
  // Matching the whole log also shows that the three refused calls started nothing, as each would
  // have added lines of its own. The script may still be running when Popup returns, hence the
  // wait.
  const std::string expected = "argc=1\n" + tricky + "\n";
  EXPECT_TRUE(WaitFor([&] { return ReadFile(log) == expected; }))
      << ReadFile(log);
  setenv("PATH", saved_path.c_str(), 1);

  struct stat st;
  EXPECT_NE(stat((dir_.path() + "pwned").c_str(), &st), 0);
  // Once it has ended, xdg-open is reaped: no zombie stays behind.
  EXPECT_TRUE(WaitFor([] { return ChildProcesses().empty(); }));
}

// CEF reports ERR_ABORTED for a load that was cancelled, for instance by the navigation rule, so
// it must not replace the page on show.
TEST_F(WrapperHandlerTest, FailedLoadsShowTheErrorPageExceptAborts) {
  handler_->OnLoadError(browser_, frame_, ERR_ABORTED, "net::ERR_ABORTED",
                        "app://localhost/x");
  EXPECT_TRUE(frame_->loaded_urls.empty());

  const std::string failed_url = "app://localhost/caf\xC3\xA9 & <b>.html";
  handler_->OnLoadError(browser_, frame_, ERR_FILE_NOT_FOUND,
                        "net::ERR_FILE_NOT_FOUND", failed_url);
  ASSERT_EQ(frame_->loaded_urls.size(), 1u);
  const std::string prefix = "data:text/html;base64,";
  const std::string& url = frame_->loaded_urls[0];
  ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
  EXPECT_EQ(url.find_first_of("+/= ", prefix.size()), std::string::npos)
      << "Base64 text is escaped as a URI value: " << url;
  // Escapes come off first: otherwise the "3D" of an escaped '=' would be taken for two Base64
  // digits.
  EXPECT_EQ(Base64Decode(PercentDecode(url.substr(prefix.size()))),
            "<html><body bgcolor=\"white\"><h2>Failed to load URL " +
                failed_url +
                " with error net::ERR_FILE_NOT_FOUND (-6).</h2></body></html>");
  // The main-frame navigation rule lets the error page through.
  EXPECT_FALSE(Browse(url, true));
}

// Deaths come in the order main, popup, main, main, so the fourth in all is the main browser's
// third. Up to there each one is answered with a fresh load; the fourth gives the error page, and
// a fifth only announces a delayed one.
TEST_F(WrapperHandlerTest, ADeadPageIsLoadedAgainUntilItDiesTooOften) {
  handler_->OnAfterCreated(browser_);
  CefRefPtr<FakeFrame> popup_frame(new FakeFrame(true));
  CefRefPtr<FakeBrowser> popup(new FakeBrowser(popup_frame));
  handler_->OnAfterCreated(popup);

  testing::internal::CaptureStderr();
  handler_->OnRenderProcessTerminated(browser_, TS_PROCESS_CRASHED, 0,
                                      "crashed");
  // For TS_PROCESS_OOM the message names the limit set in SetUp, 384 MB, where the others show the
  // error text.
  handler_->OnRenderProcessTerminated(popup, TS_PROCESS_OOM, 0, "");
  handler_->OnRenderProcessTerminated(browser_, TS_PROCESS_WAS_KILLED, 9,
                                      "killed");
  // A fourth death within a minute: no more loops.
  handler_->OnRenderProcessTerminated(browser_, TS_PROCESS_CRASHED, 0,
                                      "crashed");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "Error: the page's process ended (status 2, code 0, crashed); "
            "loading it again\n"
            "Error: the page's process ended (status 3, code 0, it used more "
            "than its memory limit of 384 MB); loading it again\n"
            "Error: the page's process ended (status 1, code 9, killed); "
            "loading it again\n"
            "Error: the page's process ended (status 2, code 0, crashed); "
            "showing an error page instead\n");

  // The main browser starts over at the start page; a popup reloads.
  EXPECT_EQ(popup->reloads, 1);
  EXPECT_TRUE(popup_frame->loaded_urls.empty());
  ASSERT_EQ(frame_->loaded_urls.size(), 3u);
  EXPECT_EQ(frame_->loaded_urls[0], "app://localhost/index.html");
  EXPECT_EQ(frame_->loaded_urls[1], "app://localhost/index.html");
  const std::string prefix = "data:text/html;base64,";
  const std::string& stopped = frame_->loaded_urls[2];
  ASSERT_EQ(stopped.compare(0, prefix.size(), prefix), 0) << stopped;
  EXPECT_NE(Base64Decode(PercentDecode(stopped.substr(prefix.size())))
                .find("<title>The app stopped</title>"),
            std::string::npos);

  // The navigation rule lets the handler's own page through, and no other
  // data URL.
  EXPECT_FALSE(Browse(stopped, true));
  // One more character is enough for refusal: being a data URL that begins like the handler's own
  // page does not help.
  EXPECT_TRUE(Browse(stopped + "x", true));
  EXPECT_TRUE(Browse("data:text/html,hi", true));

  // The error page's process dies too: nothing is loaded now, later.
  testing::internal::CaptureStderr();
  // With an empty error text the message ends after the code, with no comma. The test does not
  // wait out the 5 s; it checks only that nothing is loaded at once.
  handler_->OnRenderProcessTerminated(browser_, TS_PROCESS_CRASHED, 0, "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: the page's process ended (status 2, code 0); showing an "
            "error page in 5 s, as it keeps ending\n");
  EXPECT_EQ(frame_->loaded_urls.size(), 3u);
}

TEST_F(WrapperHandlerTest, PageTextsReachTheDispatcher) {
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create("received_message_from_js");
  message->GetArgumentList()->SetString(
      0,
      "{\"type\":\"set-window-size\",\"windowWidth\":320,"
      "\"windowHeight\":200}");
  EXPECT_TRUE(handler_->OnProcessMessageReceived(browser_, frame_, PID_RENDERER,
                                                 message));
  EXPECT_EQ(window_->calls, std::vector<std::string>{"SetSize 320x200"});

  // No argument reads as the empty text, which is not JSON.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(handler_->OnProcessMessageReceived(
      browser_, frame_, PID_RENDERER,
      CefProcessMessage::Create("received_message_from_js")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: received invalid message from JavaScript: \n");

  CefRefPtr<CefProcessMessage> other = CefProcessMessage::Create("other");
  // Good JSON under another message name. The handler must go by the name and return false,
  // without acting on the text.
  other->GetArgumentList()->SetString(0, "{\"type\":\"wrapper-init\"}");
  EXPECT_FALSE(handler_->OnProcessMessageReceived(browser_, frame_,
                                                  PID_RENDERER, other));
  EXPECT_TRUE(frame_->sent.empty());
}

TEST_F(WrapperHandlerTest, GetInstanceFollowsTheHandlersLife) {
  EXPECT_EQ(WrapperHandler::GetInstance(), handler_.get());
  // Compared as CefClient pointers, as a base class's part of an object can lie at another address
  // than the object.
  EXPECT_EQ(app_->GetDefaultClient().get(),
            static_cast<CefClient*>(handler_.get()));
  // Drops the last reference, which deletes the handler. This works only while the app keeps no
  // counted reference of its own to it.
  handler_ = nullptr;
  EXPECT_EQ(WrapperHandler::GetInstance(), nullptr);
  EXPECT_EQ(app_->GetDefaultClient().get(), nullptr);
}

TEST_F(WrapperHandlerTest, PermissionsAreGrantedWithoutAPrompt) {
  CefRefPtr<CefPermissionHandler> permissions =
      handler_->GetPermissionHandler();
  ASSERT_TRUE(permissions);
  CefRefPtr<FakeMediaAccessCallback> media(new FakeMediaAccessCallback());
  const uint32_t requested = CEF_MEDIA_PERMISSION_DEVICE_AUDIO_CAPTURE |
                             CEF_MEDIA_PERMISSION_DEVICE_VIDEO_CAPTURE;
  EXPECT_TRUE(permissions->OnRequestMediaAccessPermission(
      browser_, frame_, "app://localhost", requested, media));
  // Braces make a vector of one element, the mask itself: Continue was called once, with all that
  // was requested.
  EXPECT_EQ(media->allowed, std::vector<uint32_t>{requested});

  CefRefPtr<FakePermissionPromptCallback> prompt(
      new FakePermissionPromptCallback());
  EXPECT_TRUE(permissions->OnShowPermissionPrompt(
      browser_, 7, "app://localhost", 1, prompt));
  EXPECT_EQ(prompt->results, std::vector<cef_permission_request_result_t>{
                                 CEF_PERMISSION_RESULT_ACCEPT});
}

}  // namespace
