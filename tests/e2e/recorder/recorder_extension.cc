// Test extension for the end-to-end tests: records every call that reaches it
// and messages the page on command.
//
// Its component id is its file name without ".ext.so" (copies of one build
// under several names are several extensions). Each call is appended as one
// JSON line, which also carries the process id, to the file named by
// RECORDER_LOG:
//   {"ext":"a","call":"init","registered":true,"exe":..,"www":..,"data":..}
//   {"ext":"a","call":"extensions-loaded"} / "host-ready" / "destroy"
//   {"ext":"a","call":"message","id":"..","asyncId":7.0,"thread":"main",
//    "params":[{"type":1,"number":2.0,"text":null},...]}
//
// Page commands (messageId, params):
//   "send"        [messageId, asyncId, name1, value1, ...]: SendMessage now
//   "send-thread" same, from a new thread of the extension
//   "set-shared"  [name, number]; "remove-shared" [name];
//   "get-shared"  [name] -> "shared" {"name":..,"value":..}
//   "register"    [id] -> "registered" {"id":..,"ok":bool}
//   "host-thread" [name, number, id]: from a new thread of the extension,
//                 sets the shared value, reads it back, registers the id and
//                 then sends "from-own-thread" {"value":..,"ok":bool}
// With RECORDER_SEND_ON_READY set, OnHostReady sends "from-ready" {"n":1}
// and a thread sends "from-thread" {"n":2} a moment later. With
// RECORDER_CHATTER set, a thread sends "chatter" every few milliseconds from
// OnHostReady until Destroy, and Destroy itself sends "bye". With
// RECORDER_CLOSE set, unloading the library appends {"call":"close"}.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cefwrapper/extensions/wrapper_extension.h"

namespace {

std::string JsonString(const char* text) {
  if (!text) {
    return "null";
  }
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += *p;
    } else if (c < 0x20) {
      char escaped[8];
      snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out += escaped;
    } else {
      out += *p;
    }
  }
  return out + "\"";
}

std::string JsonNumber(double value) {
  char text[64];
  snprintf(text, sizeof(text), "%.17g", value);
  return text;
}

// The file name of this copy of the library, without ".ext.so".
std::string OwnName() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&OwnName), &info) || !info.dli_fname) {
    return "recorder";
  }
  std::string name = info.dli_fname;
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  const size_t suffix = name.rfind(".ext.so");
  if (suffix != std::string::npos) {
    name.erase(suffix);
  }
  return name;
}

// One value that outlives the page's call, for sending later or elsewhere.
struct OwnedParam {
  std::string name;
  WrapperExtValueType type = Null;
  double number = 0;
  std::string text;
};

class RecorderExtension final : public WrapperExtension {
 public:
  RecorderExtension(WrapperExtHost* host, std::string name)
      : host_(host), name_(std::move(name)), ui_thread_(pthread_self()) {}

  void Record(const std::string& call, const std::string& extra) {
    const char* path = getenv("RECORDER_LOG");
    if (!path || !*path) {
      return;
    }
    std::lock_guard<std::mutex> lock(log_mutex_);
    FILE* file = fopen(path, "a");
    if (!file) {
      return;
    }
    fprintf(file, "{\"ext\":%s,\"pid\":%d,\"call\":%s%s}\n",
            JsonString(name_.c_str()).c_str(), static_cast<int>(getpid()),
            JsonString(call.c_str()).c_str(), extra.c_str());
    fclose(file);
  }

  // WrapperExtension methods:
  void Destroy() override {
    stop_chatter_ = true;
    for (std::thread& thread : threads_) {
      thread.join();
    }
    if (getenv("RECORDER_CHATTER")) {
      Send({"bye", -1, {}});  // the page is gone: the host must drop it
    }
    Record("destroy", "");
    delete this;
  }

  void OnMessage(const char* messageId,
                 int32_t paramCount,
                 const WrapperExtValue* params,
                 double asyncId) override {
    std::string extra =
        ",\"id\":" + JsonString(messageId) +
        ",\"asyncId\":" + JsonNumber(asyncId) + ",\"thread\":" +
        (pthread_equal(pthread_self(), ui_thread_) ? "\"main\"" : "\"other\"") +
        ",\"nullParams\":" + (params ? "false" : "true") + ",\"params\":[";
    for (int32_t i = 0; i < paramCount; ++i) {
      if (i) {
        extra += ",";
      }
      extra += "{\"type\":" + std::to_string(params[i].type) +
               ",\"number\":" + JsonNumber(params[i].number) +
               ",\"text\":" + JsonString(params[i].text) + "}";
    }
    extra += "]";
    Record("message", extra);
    Act(messageId, paramCount, params);
  }

  void OnHostReady() override {
    Record("host-ready", "");
    if (getenv("RECORDER_CHATTER")) {
      // Keeps sending from its own thread until Destroy, so messages are
      // in flight while the program shuts down.
      threads_.emplace_back([this] {
        for (int n = 0; !stop_chatter_; ++n) {
          Send({"chatter", -1, {Param("n", n)}});
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      });
    }
    if (!getenv("RECORDER_SEND_ON_READY")) {
      return;
    }
    Send({"from-ready", -1, {Param("n", 1)}});
    threads_.emplace_back([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      Send({"from-thread", -1, {Param("n", 2)}});
    });
  }

  void OnExtensionsLoaded() override { Record("extensions-loaded", ""); }

 private:
  struct Outgoing {
    std::string message_id;
    double async_id;
    std::vector<OwnedParam> params;
  };

  ~RecorderExtension() = default;

  static OwnedParam Param(const char* name, double number) {
    OwnedParam param;
    param.name = name;
    param.type = Number;
    param.number = number;
    return param;
  }

  static OwnedParam Copy(const std::string& name,
                         const WrapperExtValue& value) {
    OwnedParam param;
    param.name = name;
    param.type = value.type;
    param.number = value.number;
    if (value.type == String && value.text) {
      param.text = value.text;
    }
    return param;
  }

  void Send(const Outgoing& message) {
    std::vector<WrapperExtParam> params(message.params.size());
    for (size_t i = 0; i < params.size(); ++i) {
      const OwnedParam& owned = message.params[i];
      params[i].name = owned.name.c_str();
      params[i].value.type = owned.type;
      params[i].value.number = owned.number;
      params[i].value.text =
          owned.type == String ? owned.text.c_str() : nullptr;
    }
    host_->SendMessage(message.message_id.c_str(),
                       static_cast<int32_t>(params.size()), params.data(),
                       message.async_id);
  }

  static std::string Text(int32_t count, const WrapperExtValue* params, int i) {
    if (i >= count || params[i].type != String || !params[i].text) {
      return std::string();
    }
    return params[i].text;
  }

  // Runs on the UI thread, inside OnMessage.
  void Act(const std::string& id,
           int32_t count,
           const WrapperExtValue* params) {
    if (id == "send" || id == "send-thread") {
      Outgoing message;
      message.message_id = Text(count, params, 0);
      message.async_id = count > 1 ? params[1].number : -1;
      for (int32_t i = 2; i + 1 < count; i += 2) {
        message.params.push_back(Copy(Text(count, params, i), params[i + 1]));
      }
      if (id == "send") {
        Send(message);
      } else {
        threads_.emplace_back([this, message] { Send(message); });
      }
    } else if (id == "set-shared") {
      host_->SetSharedValue(
          Text(count, params, 0).c_str(),
          count > 1 ? static_cast<int32_t>(params[1].number) : 0);
    } else if (id == "remove-shared") {
      host_->RemoveSharedValue(Text(count, params, 0).c_str());
    } else if (id == "get-shared") {
      const std::string name = Text(count, params, 0);
      OwnedParam name_param;
      name_param.name = "name";
      name_param.type = String;
      name_param.text = name;
      Send({"shared",
            -1,
            {name_param, Param("value", host_->GetSharedValue(name.c_str()))}});
    } else if (id == "host-thread") {
      const std::string name = Text(count, params, 0);
      const int32_t number =
          count > 1 ? static_cast<int32_t>(params[1].number) : 0;
      const std::string wanted = Text(count, params, 2);
      threads_.emplace_back([this, name, number, wanted] {
        host_->SetSharedValue(name.c_str(), number);
        const int32_t value = host_->GetSharedValue(name.c_str());
        OwnedParam ok;
        ok.name = "ok";
        ok.type = Boolean;
        ok.number = host_->RegisterComponent(wanted.c_str()) ? 1 : 0;
        Send({"from-own-thread", -1, {Param("value", value), ok}});
      });
    } else if (id == "register") {
      const std::string wanted = Text(count, params, 0);
      OwnedParam id_param;
      id_param.name = "id";
      id_param.type = String;
      id_param.text = wanted;
      OwnedParam ok;
      ok.name = "ok";
      ok.type = Boolean;
      ok.number = host_->RegisterComponent(wanted.c_str()) ? 1 : 0;
      Send({"registered", -1, {id_param, ok}});
    }
  }

  WrapperExtHost* const host_;  // owned by the host, valid until Destroy
  const std::string name_;
  const pthread_t ui_thread_;         // the thread that loaded the extension
  std::mutex log_mutex_;              // one log line at a time, from any thread
  std::vector<std::thread> threads_;  // touched on the UI thread only
  std::atomic<bool> stop_chatter_{false};
};

// With RECORDER_CLOSE set, the library's unloading (the host's dlclose, or
// the end of the process if it never closes it) is recorded as "close".
__attribute__((destructor)) void RecordClose() {
  const char* path = getenv("RECORDER_LOG");
  if (!getenv("RECORDER_CLOSE") || !path || !*path) {
    return;
  }
  FILE* file = fopen(path, "a");
  if (!file) {
    return;
  }
  fprintf(file, "{\"ext\":%s,\"pid\":%d,\"call\":\"close\"}\n",
          JsonString(OwnName().c_str()).c_str(), static_cast<int>(getpid()));
  fclose(file);
}

}  // namespace

WRAPPER_EXT_EXPORT WrapperExtension* WrapperExtInit(WrapperExtHost* host) {
  const std::string name = OwnName();
  const bool registered = host->RegisterComponent(name.c_str());
  host->SetInterfaceVersion(2);
  auto* extension = new RecorderExtension(host, name);
  extension->Record("init", std::string(",\"registered\":") +
                                (registered ? "true" : "false") + ",\"exe\":" +
                                JsonString(host->GetExecutableDir()) +
                                ",\"www\":" + JsonString(host->GetWwwDir()) +
                                ",\"data\":" + JsonString(host->GetDataDir()));
  return extension;
}
