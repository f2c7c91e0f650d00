// The browser-side dispatcher of WrapperApp: page texts in, host texts out,
// with a recording window and a recording main frame.

#include <dlfcn.h>

#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "cefwrapper/extensions/wrapper_extension.h"
#include "cefwrapper/package_config.h"
#include "cefwrapper/wrapper_app.h"
#include "src/common/logging_impl.h"
#include "test_util.h"
#include "wrapper_fakes.h"

namespace {

// Must match the function that the fixture extensions export as TestExtensionHost, because dlsym
// gives no type to check against.
typedef WrapperExtHost* (*TestExtensionHostFunction)();

// Each test calls StartApp first, then feeds page texts to the app or sends host texts, and reads
// the results from the fakes: frame_->sent for texts to the page, window_->calls for window
// commands. The test's own thread plays the UI thread.
class WrapperAppMessagesTest : public testing::Test {
 protected:
  // |extensions|: fixture extension names (ext_a, ...) and the file names to
  // copy them to, beside the program.
  void StartApp(
      const std::vector<std::pair<std::string, std::string>>& extensions = {}) {
    // The libraries are copied before the app is created with this folder, so that it can find
    // them there.
    for (const auto& [fixture, name] : extensions) {
      WriteFile(dir_.path() + name,
                ReadFile(std::string(FIXTURE_DIR) + "/" + fixture + ".so"));
    }
    app_ = new WrapperApp(dir_.path(), dir_.path() + "data/", &config_);
    window_ = new FakeWindow();
    frame_ = new FakeFrame();
    view_ = new FakeBrowserView();
    // The app reaches the recording frame through the view and its browser. Tests set
    // view_->browser to null to act as if the browser did not exist yet.
    view_->browser = new FakeBrowser(frame_);
    WrapperAppTestAccess::SetViews(app_.get(), view_, window_);
  }

  void TearDown() override {
    // A test may already have released the app.
    if (app_) {
      app_->Shutdown();
    }
  }

  // The host object of an extension the app loaded from |name|.
  WrapperExtHost* ExtensionHost(const std::string& name) {
    // RTLD_NOLOAD gives a handle only if the library is already in the process. This both proves
    // that the app loaded the extension and reaches that same instance with its state, instead of
    // loading it anew.
    void* handle =
        dlopen((dir_.path() + name).c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << dlerror();
    if (!handle) {
      return nullptr;
    }
    auto get_host = reinterpret_cast<TestExtensionHostFunction>(
        dlsym(handle, "TestExtensionHost"));
    // This gives back only the reference taken above. The app still holds the library, so the
    // function can be called afterwards.
    dlclose(handle);
    return get_host ? get_host() : nullptr;
  }

  std::vector<std::string> SentTexts() const {
    std::vector<std::string> texts;
    for (const auto& [name, text] : frame_->sent) {
      // Every text must travel under this one message name; a wrong name fails the test that asked
      // for the texts.
      EXPECT_EQ(name, "send_message_to_js");
      texts.push_back(text);
    }
    return texts;
  }

  // Handles |text| and returns what it wrote to standard error.
  std::string HandleAndCaptureStderr(const std::string& text) {
    // The capture covers this one call, so output from other steps cannot mix into the comparison.
    testing::internal::CaptureStderr();
    app_->HandlePageMessage(text);
    return testing::internal::GetCapturedStderr();
  }

  // Members are destroyed in reverse order, so the folder and the config, whose address the app
  // was given, outlast the fixture's reference to the app.
  TempDir dir_;
  PackageConfig config_;
  CefRefPtr<WrapperApp> app_;
  CefRefPtr<FakeWindow> window_;
  CefRefPtr<FakeFrame> frame_;
  CefRefPtr<FakeBrowserView> view_;
};

TEST_F(WrapperAppMessagesTest, TextsThatAreNotJsonAreReportedWithTheText) {
  StartApp();
  // Text after the object and comments around it make the whole message invalid, even though the
  // object itself would be accepted. The last text has an explicit length because it contains a
  // raw zero byte, which JSON does not allow inside a string.
  const std::string texts[] = {"",
                               "{",
                               "{\"type\":\"wrapper-init\"} x",
                               "{\"type\":\"wrapper-init\"} // c",
                               "/* c */ {\"type\":\"wrapper-init\"}",
                               std::string("{\"a\":\"\0\"}", 10)};
  for (const std::string& text : texts) {
    EXPECT_EQ(HandleAndCaptureStderr(text),
              "Error: received invalid message from JavaScript: " + text + "\n")
        << text;
  }
  EXPECT_TRUE(frame_->sent.empty());
  EXPECT_TRUE(window_->calls.empty());
}

TEST_F(WrapperAppMessagesTest, MessagesWithoutAKnownTypeAreReportedByType) {
  StartApp();
  const struct {
    const char* text;
    const char* type;
  } cases[] = {
      {"{}", ""},
      {"[]", ""},
      {"[{\"type\":\"wrapper-init\"}]", ""},
      {"42", ""},
      {"\"wrapper-init\"", ""},
      {"null", ""},
      {"{\"TYPE\":\"wrapper-init\"}", ""},
      {"{\"type\":7}", ""},
      {"{\"type\":\"Wrapper-Init\"}", "Wrapper-Init"},
      {"{\"type\":\"f\\u00fcr\"}", "f\xC3\xBCr"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HandleAndCaptureStderr(c.text),
              std::string("Error: unexpected JavaScript message type: \"") +
                  c.type + "\"\n")
        << c.text;
  }
  EXPECT_TRUE(frame_->sent.empty());
  EXPECT_TRUE(window_->calls.empty());
}

TEST_F(WrapperAppMessagesTest, WindowCommandsFollowTheReadingRules) {
  StartApp();
  const struct {
    const char* text;
    const char* call;  // empty: the window is left alone
  } cases[] = {
      {"{\"type\":\"set-fullscreen\",\"fullscreen\":true}", "SetFullscreen 1"},
      {"{\"type\":\"set-fullscreen\",\"fullscreen\":false}", "SetFullscreen 0"},
      {"{\"type\":\"set-fullscreen\",\"fullscreen\":1}", "SetFullscreen 0"},
      {"{\"type\":\"set-fullscreen\"}", "SetFullscreen 0"},
      {"{\"type\":\"set-window-position\",\"windowX\":-100,\"windowY\":50}",
       "SetPosition -100,50"},
      {"{\"type\":\"set-window-position\"}", "SetPosition 0,0"},
      {"{\"type\":\"set-window-position\",\"windowX\":\"5\",\"windowY\":2.9}",
       "SetPosition 0,2"},
      {"{\"type\":\"set-window-size\",\"windowWidth\":640.7,"
       "\"windowHeight\":480}",
       "SetSize 640x480"},
      {"{\"type\":\"set-window-size\",\"windowWidth\":800.9,"
       "\"windowHeight\":600}",
       "SetSize 800x600"},
      {"{\"type\":\"set-window-size\",\"windowWidth\":800.9,"
       "\"windowHeight\":\"600\"}",
       ""},
      {"{\"type\":\"set-window-size\",\"windowWidth\":1280}", ""},
      {"{\"type\":\"set-window-size\",\"windowWidth\":0,\"windowHeight\":5}",
       ""},
      {"{\"type\":\"set-window-size\",\"windowWidth\":1e12,"
       "\"windowHeight\":-1e12}",
       "SetSize 2147483647x-2147483648"},
  };
  // A missing value or one of the wrong kind reads as false or 0, and fractions are cut off, so
  // 2.9 becomes 2. Numbers beyond the int range stop at its ends: 1e12 becomes 2147483647. A size
  // with a 0 on either side is ignored, which is why a missing height leaves the window alone,
  // while a position without values moves it to 0,0.
  for (const auto& c : cases) {
    // The comparison is with the whole list, so calls from the previous case must go first.
    window_->calls.clear();
    EXPECT_EQ(HandleAndCaptureStderr(c.text), "") << c.text;
    if (c.call[0]) {
      EXPECT_EQ(window_->calls, std::vector<std::string>{c.call}) << c.text;
    } else {
      EXPECT_TRUE(window_->calls.empty()) << c.text;
    }
  }
  EXPECT_TRUE(frame_->sent.empty());
}

TEST_F(WrapperAppMessagesTest, WindowSizeIsLimitedToTheWorkArea) {
  StartApp();
  // The area starts 24 below the top, but only its width and height limit the size.
  window_->display = new FakeDisplay(CefRect(0, 24, 1280, 776));
  const struct {
    int width;
    int height;
    const char* call;
  } cases[] = {
      {30000, 30000, "SetSize 1280x776"}, {640, 480, "SetSize 640x480"},
      {1280, 776, "SetSize 1280x776"},    {2000, 300, "SetSize 1280x300"},
      {300, 2000, "SetSize 300x776"},
  };
  // Each side is limited by itself and the proportions are not kept: 2000x300 becomes 1280x300.
  for (const auto& c : cases) {
    const std::string text = "{\"type\":\"set-window-size\",\"windowWidth\":" +
                             std::to_string(c.width) +
                             ",\"windowHeight\":" + std::to_string(c.height) +
                             "}";
    window_->calls.clear();
    EXPECT_EQ(HandleAndCaptureStderr(text), "") << text;
    EXPECT_EQ(window_->calls, std::vector<std::string>{c.call}) << text;
  }
}

TEST_F(WrapperAppMessagesTest, WrapperInitIsAnsweredWithTheExactText) {
  StartApp();
  app_->HandlePageMessage("{\"type\":\"wrapper-init\"}");
  // A repeated init gets a full answer again, and keys it does not know make no difference.
  app_->HandlePageMessage("{\"type\":\"wrapper-init\",\"extra\":[1,2]}");
  // The comparison is by exact text, so the key order and the absence of spaces are part of what
  // is checked.
  const std::string answer =
      "{\"registeredComponentIds\":[],\"type\":\"wrapper-init-response\"}";
  EXPECT_EQ(SentTexts(), (std::vector<std::string>{answer, answer}));
  // The answers must go to the renderer process, where the page's script runs.
  EXPECT_EQ(frame_->targets,
            (std::vector<CefProcessId>{PID_RENDERER, PID_RENDERER}));
}

TEST_F(WrapperAppMessagesTest, WrapperInitListsComponentIdsInByteOrder) {
  // The files are deliberately given out of order, so the sorted answer cannot come from the order
  // in which they were copied.
  StartApp(
      {{"ext_c", "c.ext.so"}, {"ext_a", "a.ext.so"}, {"ext_b", "b.ext.so"}});
  app_->HandlePageMessage("{\"type\":\"wrapper-init\"}");
  EXPECT_EQ(SentTexts(), std::vector<std::string>{
                             "{\"registeredComponentIds\":[\"a\",\"b\",\"c\"],"
                             "\"type\":\"wrapper-init-response\"}"});
}

TEST_F(WrapperAppMessagesTest, ExtensionTextsAreCompactOrderedAndRawUtf8) {
  StartApp({{"ext_a", "a.ext.so"}});
  WrapperExtHost* host = ExtensionHost("a.ext.so");
  ASSERT_NE(host, nullptr);
  // A Boolean travels in the number field, so 1.0 arrives as true. The parameters are not in key
  // order here, but the text lists them as i, n, ok, s.
  WrapperExtParam params[] = {
      {"ok", {Boolean, 1.0, nullptr}},
      {"n", {Number, 3.5, nullptr}},
      {"s", {String, 0.0, "gr\xC3\xBC\xC3\x9F"}},
      {"i", {Number, 42.0, nullptr}},
  };
  // The count must match the array, which carries no length of its own. Whole numbers keep their
  // fraction in the text: 7.0 and 42.0, not 7 and 42.
  host->SendMessage("reply", 4, params, 7.0);
  EXPECT_EQ(
      SentTexts(),
      std::vector<std::string>{
          "{\"asyncId\":7.0,\"componentId\":\"a\",\"messageId\":"
          "\"reply\",\"params\":{\"i\":42.0,\"n\":3.5,\"ok\":true,"
          "\"s\":\"gr\xC3\xBC\xC3\x9F\"},\"type\":\"extension-message\"}"});
}

TEST_F(WrapperAppMessagesTest, TextsBeforeTheBrowserExistsAreKeptInOrder) {
  StartApp({{"ext_a", "a.ext.so"}});
  // This reference keeps the browser alive while the view has none.
  CefRefPtr<CefBrowser> browser = view_->browser;
  view_->browser = nullptr;  // as before OnContextInitialized made it

  SendToPage("{\"n\":1}");
  // The answer to a page message waits in the same queue as a text from SendToPage, so their order
  // is kept.
  app_->HandlePageMessage("{\"type\":\"wrapper-init\"}");
  EXPECT_TRUE(frame_->sent.empty());

  view_->browser = browser;
  app_->FlushPendingPageTexts();
  // With the browser back and the queue empty, this text goes out directly and must come after the
  // kept ones.
  SendToPage("{\"n\":2}");
  EXPECT_EQ(SentTexts(),
            (std::vector<std::string>{"{\"n\":1}",
                                      "{\"registeredComponentIds\":[\"a\"],"
                                      "\"type\":\"wrapper-init-response\"}",
                                      "{\"n\":2}"}));

  // A second flush sends nothing twice.
  app_->FlushPendingPageTexts();
  EXPECT_EQ(frame_->sent.size(), 3u);
}

TEST_F(WrapperAppMessagesTest, KeptTextsAreBoundedDroppingTheOldest) {
  StartApp();
  CefRefPtr<CefBrowser> browser = view_->browser;
  view_->browser = nullptr;
  // Two more than the 10000 that are kept, so "0" and "1" are dropped and "2" is the oldest left.
  const int kSent = 10002;
  for (int i = 0; i < kSent; ++i) {
    SendToPage(std::to_string(i).c_str());
  }
  view_->browser = browser;
  app_->FlushPendingPageTexts();
  const std::vector<std::string> texts = SentTexts();
  ASSERT_EQ(texts.size(), 10000u);
  EXPECT_EQ(texts.front(), "2");
  EXPECT_EQ(texts.back(), std::to_string(kSent - 1));
}

TEST_F(WrapperAppMessagesTest, TextsFromAnotherThreadReachThePage) {
  StartApp();
  // The thread only hands the text over; joining it first makes sure the hand-over is complete
  // before the check below.
  std::thread sender([] { SendToPage("{\"from\":\"thread\"}"); });
  sender.join();
  // Never sent on the caller's thread: it waits for the UI thread.
  EXPECT_TRUE(frame_->sent.empty());

  // This build runs UI-thread tasks on the GLib main context; let it work.
  for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  // Sends what is still waiting if no task has done so; a text already sent is not repeated.
  app_->FlushPendingPageTexts();
  EXPECT_EQ(SentTexts(), std::vector<std::string>{"{\"from\":\"thread\"}"});
  // The recorded thread id shows that the frame was used on the test's thread, not on the
  // sender's.
  EXPECT_EQ(frame_->send_threads,
            std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(WrapperAppMessagesTest,
       TextsFromAThreadWhileTheUiThreadIsBusyAreBounded) {
  StartApp();
  // As between CefInitialize and CefShutdown: tasks reach the UI thread.
  cefcompat::SetTaskPostingEnabled(true);
  // The UI thread (this one) takes nothing while the sender runs.
  const int kSent = 100000;
  // kSent is a constant, so the lambda can use it without capturing it.
  std::thread sender([] {
    for (int i = 0; i < kSent; ++i) {
      SendToPage(std::to_string(i).c_str());
    }
  });
  sender.join();
  EXPECT_TRUE(frame_->sent.empty());
  // This text must not overtake those of the other thread, although it comes from the thread that
  // may send at once.
  SendToPage("ui");  // from the UI thread itself: after all of them

  int iterations = 0;
  while (g_main_context_iteration(nullptr, FALSE)) {
    ++iterations;
  }
  // One task took the texts over, not one task per text.
  EXPECT_LE(iterations, 2);
  const std::vector<std::string> texts = SentTexts();
  // The bound applies to the sender's texts; "ui" comes on top of it, hence the one extra.
  ASSERT_EQ(texts.size(), BoundedTextQueue::kMaxTexts + 1);
  // The newest texts survive, in order: the first is number kSent - kMaxTexts and the last is
  // 99999.
  for (size_t i = 0; i < BoundedTextQueue::kMaxTexts; ++i) {
    ASSERT_EQ(texts[i],
              std::to_string(kSent - BoundedTextQueue::kMaxTexts + i));
  }
  EXPECT_EQ(texts.back(), "ui");

  // Later texts from a thread reach the page again.
  std::thread([] { SendToPage("later"); }).join();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(SentTexts().back(), "later");
  // Switched off again because the setting is not part of the fixture and would carry over to
  // later tests.
  cefcompat::SetTaskPostingEnabled(false);
}

TEST_F(WrapperAppMessagesTest, TextsAfterShutdownBeganAreDropped) {
  StartApp();
  // The browser exists, so this text is sent at once and Shutdown does not take it back.
  SendToPage("{\"n\":1}");
  app_->Shutdown();
  SendToPage("{\"n\":2}");
  // The free function and the method must both drop their text, and the flush shows that neither
  // was merely queued.
  app_->SendMessageToPage("{\"n\":3}");
  app_->FlushPendingPageTexts();
  EXPECT_EQ(SentTexts(), std::vector<std::string>{"{\"n\":1}"});
  // Page messages that still arrive find no extension manager.
  testing::internal::CaptureStderr();
  // After Shutdown, messages that would otherwise be answered or passed on are ignored without an
  // error text or a reply.
  app_->HandlePageMessage("{\"type\":\"wrapper-init\"}");
  app_->HandlePageMessage(
      "{\"type\":\"extension-message\",\"componentId\":\"a\"}");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Releases the fixture's reference, which also makes TearDown skip its own Shutdown.
  app_ = nullptr;
  // The app is gone: SendToPage must not reach it.
  SendToPage("{\"n\":4}");
  // The global pointer must be cleared along with the app, or a late call from an extension would
  // follow it to a destroyed object.
  EXPECT_EQ(g_wrapper_app, nullptr);
}

TEST_F(WrapperAppMessagesTest, ExtensionMessagesForUnknownComponentsAreSilent) {
  StartApp({{"ext_a", "a.ext.so"}});
  // The message type is known, so an unknown component id is not reported, in contrast to an
  // unknown type.
  EXPECT_EQ(HandleAndCaptureStderr(
                "{\"type\":\"extension-message\",\"componentId\":\"zz\","
                "\"messageId\":\"m\",\"params\":[]}"),
            "");
  EXPECT_TRUE(frame_->sent.empty());
}

TEST_F(WrapperAppMessagesTest, RelaunchActivatesTheWindowOnlyWhenItExists) {
  StartApp();
  WrapperAppTestAccess::SetViews(app_.get(), nullptr, nullptr);
  // Returning true tells CEF that the relaunch is handled, so it must be true even without a
  // window; otherwise CEF would apply its default behavior.
  EXPECT_TRUE(app_->OnAlreadyRunningAppRelaunch(nullptr, CefString()));

  WrapperAppTestAccess::SetViews(app_.get(), view_, window_);
  EXPECT_TRUE(app_->OnAlreadyRunningAppRelaunch(nullptr, CefString()));
  // Exactly one call is recorded, and it comes from the second relaunch, when the window was set.
  EXPECT_EQ(window_->calls, std::vector<std::string>{"Activate"});
}

}  // namespace
