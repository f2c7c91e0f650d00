// An example native extension for linux-shell.
//
// It registers the component "example" and answers these page messages:
//   "echo"    any params      -> "echo" with the same values as value0..N
//   "add"     [a, b] numbers  -> "add-result" {"sum": a + b}
//   "count"   none            -> "count-result" {"count": n}, n kept in the
//                                shared value "example.count"
//   "ticks"   [bool]          -> starts or stops the ticker thread, which
//                                sends "tick" {"n": k} once a second
//   "ready"   [summary text]  -> writes the text to the file named by the
//                                environment variable EXAMPLE_READY_FILE
// Every reply carries the asyncId of the request, so the page can match it.
//
// It uses nothing but the public header; see README.md for how to build it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cefwrapper/extensions/wrapper_extension.h"

namespace {

constexpr char kComponentId[] = "example";
constexpr char kCountName[] = "example.count";

WrapperExtParam NumberParam(const char* name, double value) {
  WrapperExtParam param{};
  param.name = name;
  param.value.type = Number;
  param.value.number = value;
  return param;
}

class ExampleExtension final : public WrapperExtension {
 public:
  explicit ExampleExtension(WrapperExtHost* host) : host_(host) {}

  // WrapperExtension methods:
  void Destroy() override {
    StopTicker();
    delete this;
  }

  void OnMessage(const char* messageId,
                 int32_t paramCount,
                 const WrapperExtValue* params,
                 double asyncId) override {
    const std::string id = messageId;
    if (id == "echo") {
      Echo(paramCount, params, asyncId);
    } else if (id == "add") {
      double sum = 0;
      for (int32_t i = 0; i < paramCount; ++i) {
        if (params[i].type == Number) {
          sum += params[i].number;
        }
      }
      WrapperExtParam result = NumberParam("sum", sum);
      host_->SendMessage("add-result", 1, &result, asyncId);
    } else if (id == "count") {
      const int32_t count = host_->GetSharedValue(kCountName) + 1;
      host_->SetSharedValue(kCountName, count);
      WrapperExtParam result = NumberParam("count", count);
      host_->SendMessage("count-result", 1, &result, asyncId);
    } else if (id == "ticks") {
      const bool on =
          paramCount > 0 && params[0].type == Boolean && params[0].number != 0;
      if (on) {
        StartTicker();
      } else {
        StopTicker();
      }
    } else if (id == "ready") {
      WriteReadyFile(paramCount > 0 && params[0].type == String ? params[0].text
                                                                : "");
    }
  }

  void OnHostReady() override {
    WrapperExtParam hello{};
    hello.name = "text";
    hello.value.type = String;
    hello.value.text = "the example extension is ready";
    // The page has not registered its callback yet; the host keeps this
    // message until it has.
    host_->SendMessage("hello", 1, &hello, -1);
  }

  void OnExtensionsLoaded() override {}

 private:
  ~ExampleExtension() = default;

  void Echo(int32_t count, const WrapperExtValue* values, double asyncId) {
    // Names must outlive the SendMessage call only; the host copies them.
    std::vector<std::string> names;
    std::vector<WrapperExtParam> params(count);
    for (int32_t i = 0; i < count; ++i) {
      names.push_back("value" + std::to_string(i));
    }
    for (int32_t i = 0; i < count; ++i) {
      params[i].name = names[i].c_str();
      params[i].value = values[i];
    }
    host_->SendMessage("echo", count, params.data(), asyncId);
  }

  void WriteReadyFile(const char* summary) {
    const char* path = getenv("EXAMPLE_READY_FILE");
    if (!path || !*path) {
      return;
    }
    // Written under another name first, so a watcher never sees half a file.
    const std::string temp = std::string(path) + ".part";
    FILE* file = fopen(temp.c_str(), "w");
    if (!file) {
      return;
    }
    fprintf(file, "%s\n", summary);
    fclose(file);
    rename(temp.c_str(), path);
  }

  void StartTicker() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ticker_.joinable()) {
      return;
    }
    stop_ = false;
    ticker_ = std::thread([this] { RunTicker(); });
  }

  void StopTicker() {
    std::thread ticker;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      ticker.swap(ticker_);
    }
    wake_.notify_all();
    if (ticker.joinable()) {
      ticker.join();
    }
  }

  // Runs on the ticker thread: SendMessage may be called from any thread.
  void RunTicker() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (int n = 1;; ++n) {
      if (wake_.wait_for(lock, std::chrono::seconds(1),
                         [this] { return stop_; })) {
        return;
      }
      lock.unlock();
      WrapperExtParam tick = NumberParam("n", n);
      host_->SendMessage("tick", 1, &tick, -1);
      lock.lock();
    }
  }

  WrapperExtHost* const host_;  // owned by the host, valid until Destroy

  // Guards |stop_| and |ticker_| between the UI thread and the ticker.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread ticker_;
};

}  // namespace

WRAPPER_EXT_EXPORT WrapperExtension* WrapperExtInit(WrapperExtHost* host) {
  if (!host->RegisterComponent(kComponentId)) {
    return nullptr;  // another extension already answers for "example"
  }
  return new ExampleExtension(host);
}
