// Arbitrary page texts through WrapperApp::HandlePageMessage, with a recording
// window and main frame and two real extensions (components "a" and "b").
// Every text gets at most one line on standard error, of the documented
// forms; only the handshake answers the page, always with the same text; the
// window only ever gets a non-zero size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "cefwrapper/package_config.h"
#include "cefwrapper/wrapper_app.h"
#include "tests/unit/test_util.h"
#include "wrapper_fakes.h"

namespace {

const char kInvalid[] = "Error: received invalid message from JavaScript: ";
const char kUnexpected[] = "Error: unexpected JavaScript message type: \"";
const char kInitResponse[] =
    "{\"registeredComponentIds\":[\"a\",\"b\"],"
    "\"type\":\"wrapper-init-response\"}";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The package folder and the app live for the whole run.
struct Program {
  Program() {
    for (const char* name : {"ext_a", "ext_b"}) {
      WriteFile(dir.path() + name + ".ext.so",
                ReadFile(std::string(FIXTURE_DIR) + "/" + name + ".so"));
    }
    app = new WrapperApp(dir.path(), dir.path() + "data/", &config);
    window = new FakeWindow();
    frame = new FakeFrame();
    view = new FakeBrowserView();
    view->browser = new FakeBrowser(frame);
    WrapperAppTestAccess::SetViews(app.get(), view, window);
  }
  ~Program() { app->Shutdown(); }

  TempDir dir;
  PackageConfig config;
  CefRefPtr<WrapperApp> app;
  CefRefPtr<FakeWindow> window;
  CefRefPtr<FakeFrame> frame;
  CefRefPtr<FakeBrowserView> view;
};

// Made on the first input; removed (folder and all) when the run ends.
Program* g_program = nullptr;

Program* StartProgram() {
  g_program = new Program();
  atexit([] { delete g_program; });
  return g_program;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Program* program = StartProgram();
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The dispatcher writes to the stdio stream; catch what it writes.
  char* written = nullptr;
  size_t written_size = 0;
  FILE* capture = open_memstream(&written, &written_size);
  FILE* real_stderr = stderr;
  stderr = capture;
  program->app->HandlePageMessage(text);
  stderr = real_stderr;
  fclose(capture);
  const std::string line(written, written_size);
  free(written);

  if (!nlohmann::json::accept(text, /*ignore_comments=*/false)) {
    if (line != kInvalid + text + "\n") {
      __builtin_trap();
    }
  } else if (!line.empty() &&
             !(StartsWith(line, kUnexpected) &&
               line.size() >= sizeof(kUnexpected) + 1 &&
               line.compare(line.size() - 2, 2, "\"\n") == 0)) {
    __builtin_trap();
  }

  for (const auto& [name, sent] : program->frame->sent) {
    if (name != "send_message_to_js" || sent != kInitResponse) {
      __builtin_trap();
    }
  }
  program->frame->sent.clear();
  for (const std::string& call : program->window->calls) {
    if (StartsWith(call, "SetSize ") &&
        (StartsWith(call, "SetSize 0x") ||
         call.compare(call.size() - 2, 2, "x0") == 0)) {
      __builtin_trap();
    }
  }
  program->window->calls.clear();
  return 0;
}
