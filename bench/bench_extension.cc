// The benchmark's observer inside linux-shell: component "bench".
//
// Every page message that reaches it is written to standard output at once,
// as one line "bench: <messageId> <param> <param> ...", so the benchmark
// sees when the host got it. Each line of standard input becomes the page
// message "command" {"text": line}, so the benchmark can tell the page what
// to do next. It uses nothing but the public extension header.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "cefwrapper/extensions/wrapper_extension.h"

namespace {

constexpr char kComponentId[] = "bench";

class BenchExtension final : public WrapperExtension {
 public:
  explicit BenchExtension(WrapperExtHost* host) : host_(host) {}

  // WrapperExtension methods:
  void Destroy() override {
    stop_ = true;
    if (reader_.joinable()) {
      reader_.join();
    }
    delete this;
  }

  void OnMessage(const char* messageId,
                 int32_t paramCount,
                 const WrapperExtValue* params,
                 double asyncId) override {
    std::string line = std::string("bench: ") + messageId;
    for (int32_t i = 0; i < paramCount; ++i) {
      line += ' ';
      if (params[i].type == String && params[i].text) {
        line += params[i].text;
      } else if (params[i].type == Number || params[i].type == Boolean) {
        char number[32];
        snprintf(number, sizeof(number), "%.17g", params[i].number);
        line += number;
      } else {
        line += "null";
      }
    }
    line += '\n';
    // One write per line: the benchmark stamps a line when it arrives.
    fwrite(line.data(), 1, line.size(), stdout);
    fflush(stdout);
  }

  void OnHostReady() override {
    reader_ = std::thread([this] { ReadCommands(); });
  }

  void OnExtensionsLoaded() override {}

 private:
  ~BenchExtension() = default;

  // Runs on the reader thread; SendMessage may be called from any thread.
  // Polls with a timeout so that Destroy can stop it.
  void ReadCommands() {
    std::string pending;
    while (!stop_) {
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) {
        continue;
      }
      char buffer[512];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof(buffer));
      if (n <= 0) {
        return;  // no benchmark on the other end
      }
      pending.append(buffer, static_cast<size_t>(n));
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        const std::string text = pending.substr(0, end);
        pending.erase(0, end + 1);
        WrapperExtParam param{};
        param.name = "text";
        param.value.type = String;
        param.value.text = text.c_str();
        host_->SendMessage("command", 1, &param, -1);
      }
    }
  }

  WrapperExtHost* const host_;  // owned by the host, valid until Destroy
  std::atomic<bool> stop_{false};
  std::thread reader_;  // started and joined on the UI thread
};

}  // namespace

WRAPPER_EXT_EXPORT WrapperExtension* WrapperExtInit(WrapperExtHost* host) {
  if (!host->RegisterComponent(kComponentId)) {
    return nullptr;
  }
  return new BenchExtension(host);
}
