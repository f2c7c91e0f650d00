// ResourceJob against handlers that answer in each way CEF's resource
// handler contract allows: at once or later from another thread, through
// the current entry points (Open, Read) or the older ones (ProcessRequest,
// ReadResponse), with or without a Skip of their own.

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/browser/request_impl.h"
#include "src/browser/resource_job.h"
#include "src/common/logging_impl.h"

namespace {

using cefcompat::ResourceJob;

enum class OpenWay { kDecline, kAtOnce, kLater, kCancelAtOnce };
enum class ProcessWay { kContinueInside, kCancelInside, kLater, kRefuse };
enum class SkipWay { kAtOnce, kLater, kNone };
enum class ReadWay {
  kAtOnce,
  kLater,
  kResponseAtOnce,
  kResponseLater,
  kResponseContinueInside
};

struct Case {
  const char* name;
  OpenWay open;
  ProcessWay process;
  SkipWay skip;
  ReadWay read;
  bool ranged_answer;  // the handler honours "bytes=100-199" (206)
  ResourceJob::BodyStart body_start;
  bool headers_ok;
  size_t first;  // the body expected: bytes first..last of the resource
  size_t last;
};

// Failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

constexpr size_t kSize = 1000;  // byte i of the resource is i % 251

char ByteAt(size_t i) {
  return static_cast<char>(i % 251);
}

// Runs |closure| on another thread (CEF's file thread).
void Later(base::OnceClosure closure) {
  CefPostTask(TID_FILE_USER_VISIBLE, std::move(closure));
}

void ContinueLater(CefRefPtr<CefCallback> callback) {
  Later(base::BindOnce([](CefRefPtr<CefCallback> c) { c->Continue(); },
                       callback));
}

class ScriptedHandler : public CefResourceHandler {
 public:
  explicit ScriptedHandler(const Case& c) : case_(c) {}

  bool Open(CefRefPtr<CefRequest> request,
            bool& handle_request,
            CefRefPtr<CefCallback> callback) override {
    switch (case_.open) {
      case OpenWay::kDecline:
        return CefResourceHandler::Open(request, handle_request, callback);
      case OpenWay::kAtOnce:
        handle_request = true;
        return true;
      case OpenWay::kLater:
        handle_request = false;
        ContinueLater(callback);
        return true;
      case OpenWay::kCancelAtOnce:
        handle_request = true;
        return false;
    }
    return false;
  }

  bool ProcessRequest(CefRefPtr<CefRequest> request,
                      CefRefPtr<CefCallback> callback) override {
    switch (case_.process) {
      case ProcessWay::kContinueInside:
        callback->Continue();
        return true;
      case ProcessWay::kCancelInside:
        callback->Cancel();
        return true;
      case ProcessWay::kLater:
        ContinueLater(callback);
        return true;
      case ProcessWay::kRefuse:
        return false;
    }
    return false;
  }

  void GetResponseHeaders(CefRefPtr<CefResponse> response,
                          int64_t& response_length,
                          CefString& redirectUrl) override {
    if (case_.ranged_answer) {
      response->SetStatus(206);
      response->SetHeaderByName("Content-Range", "bytes 100-199/1000", true);
      end_ = 200;
      response_length = 100;
    } else {
      response->SetStatus(200);
      end_ = kSize;
      response_length = kSize;
    }
  }

  bool Skip(int64_t bytes_to_skip,
            int64_t& bytes_skipped,
            CefRefPtr<CefResourceSkipCallback> callback) override {
    if (case_.skip == SkipWay::kNone) {
      return CefResourceHandler::Skip(bytes_to_skip, bytes_skipped, callback);
    }
    position_ += static_cast<size_t>(bytes_to_skip);
    if (case_.skip == SkipWay::kLater) {
      bytes_skipped = 0;
      Later(base::BindOnce([](CefRefPtr<CefResourceSkipCallback> c,
                              int64_t n) { c->Continue(n); },
                           callback, bytes_to_skip));
      return true;
    }
    bytes_skipped = bytes_to_skip;
    return true;
  }

  bool Read(void* data_out,
            int bytes_to_read,
            int& bytes_read,
            CefRefPtr<CefResourceReadCallback> callback) override {
    if (case_.read != ReadWay::kAtOnce && case_.read != ReadWay::kLater) {
      return CefResourceHandler::Read(data_out, bytes_to_read, bytes_read,
                                      callback);
    }
    int n = Copy(data_out, bytes_to_read);
    if (case_.read == ReadWay::kLater && n > 0) {
      bytes_read = 0;
      Later(base::BindOnce(
          [](CefRefPtr<CefResourceReadCallback> c, int n) { c->Continue(n); },
          callback, n));
      return true;
    }
    bytes_read = n;
    return n > 0;
  }

  bool ReadResponse(void* data_out,
                    int bytes_to_read,
                    int& bytes_read,
                    CefRefPtr<CefCallback> callback) override {
    bytes_read = 0;
    if (position_ >= end_) {
      return false;
    }
    // Every other piece is "not ready yet" and comes on the next call.
    if (case_.read != ReadWay::kResponseAtOnce && !delayed_) {
      delayed_ = true;
      if (case_.read == ReadWay::kResponseLater) {
        ContinueLater(callback);
      } else {
        callback->Continue();
      }
      return true;
    }
    delayed_ = false;
    bytes_read = Copy(data_out, bytes_to_read);
    return true;
  }

  void Cancel() override {}

 private:
  int Copy(void* data_out, int bytes_to_read) {
    size_t n = std::min(end_ - std::min(position_, end_),
                        static_cast<size_t>(bytes_to_read));
    char* out = static_cast<char*>(data_out);
    for (size_t i = 0; i < n; ++i) {
      out[i] = ByteAt(position_ + i);
    }
    position_ += n;
    return static_cast<int>(n);
  }

  const Case case_;
  size_t position_ = 0;  // touched by one call or task at a time
  size_t end_ = 0;
  bool delayed_ = false;
  IMPLEMENT_REFCOUNTING(ScriptedHandler);
};

class ResourceJobTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { cefcompat::SetTaskPostingEnabled(true); }
  void TearDown() override { cefcompat::SetTaskPostingEnabled(false); }

  // Runs the UI loop (this thread's default context) until |done|.
  static void RunUntil(const bool& done) {
    while (!done) {
      g_main_context_iteration(nullptr, TRUE);
    }
  }
};

TEST_P(ResourceJobTest, DeliversTheExpectedBody) {
  const Case& c = GetParam();
  CefRefPtr<cefcompat::RequestImpl> request = new cefcompat::RequestImpl();
  request->SetURL("test://app/data.bin");
  request->SetHeaderByName("Range", "bytes=100-199", true);
  bool headers_known = false;
  bool headers_ok = false;
  CefRefPtr<ResourceJob> job = new ResourceJob(
      new ScriptedHandler(c), request,
      [&](bool ok) {
        headers_known = true;
        headers_ok = ok;
      },
      c.body_start);
  job->Start();
  RunUntil(headers_known);
  ASSERT_EQ(c.headers_ok, headers_ok);
  if (!headers_ok) {
    return;
  }

  std::string body;
  for (;;) {
    char piece[64];
    bool done = false;
    int64_t result = 0;
    job->Read(piece, sizeof(piece), [&](int64_t n) {
      result = n;
      done = true;
    });
    RunUntil(done);
    ASSERT_GE(result, 0);
    if (result == 0) {
      break;
    }
    body.append(piece, static_cast<size_t>(result));
  }
  std::string expected;
  for (size_t i = c.first; i <= c.last; ++i) {
    expected += ByteAt(i);
  }
  EXPECT_EQ(expected, body);
}

constexpr auto kAnswered = ResourceJob::BodyStart::kAsAnswered;
constexpr auto kRange = ResourceJob::BodyStart::kRequestedRange;

INSTANTIATE_TEST_SUITE_P(
    CefResourceHandlerContract,
    ResourceJobTest,
    testing::Values(
        // The program's handler: older entry points, all at once.
        Case{"ProgramsWay", OpenWay::kDecline, ProcessWay::kContinueInside,
             SkipWay::kAtOnce, ReadWay::kResponseAtOnce, true, kAnswered, true,
             100, 199},
        Case{"OpenAndReadAtOnce", OpenWay::kAtOnce, ProcessWay::kRefuse,
             SkipWay::kAtOnce, ReadWay::kAtOnce, true, kAnswered, true, 100,
             199},
        Case{"OpenSkipAndReadLater", OpenWay::kLater, ProcessWay::kRefuse,
             SkipWay::kLater, ReadWay::kLater, true, kAnswered, true, 100, 199},
        Case{"OpenCancelsAtOnce", OpenWay::kCancelAtOnce,
             ProcessWay::kContinueInside, SkipWay::kAtOnce, ReadWay::kAtOnce,
             true, kAnswered, false, 0, 0},
        Case{"ProcessRequestRefuses", OpenWay::kDecline, ProcessWay::kRefuse,
             SkipWay::kAtOnce, ReadWay::kAtOnce, true, kAnswered, false, 0, 0},
        Case{"ProcessRequestCancelsInside", OpenWay::kDecline,
             ProcessWay::kCancelInside, SkipWay::kAtOnce, ReadWay::kAtOnce,
             true, kAnswered, false, 0, 0},
        Case{"ProcessRequestAndReadResponseLater", OpenWay::kDecline,
             ProcessWay::kLater, SkipWay::kAtOnce, ReadWay::kResponseLater,
             true, kAnswered, true, 100, 199},
        Case{"ReadResponseContinuesInside", OpenWay::kDecline,
             ProcessWay::kContinueInside, SkipWay::kAtOnce,
             ReadWay::kResponseContinueInside, true, kAnswered, true, 100, 199},
        // Without Skip the bytes before the range are read and dropped.
        Case{"NoSkipWithRead", OpenWay::kAtOnce, ProcessWay::kRefuse,
             SkipWay::kNone, ReadWay::kLater, true, kAnswered, true, 100, 199},
        Case{"NoSkipWithReadResponse", OpenWay::kDecline,
             ProcessWay::kContinueInside, SkipWay::kNone,
             ReadWay::kResponseLater, true, kAnswered, true, 100, 199},
        // A handler that ignores the range: whole body for WebKit, the
        // requested start for callers that ask for it.
        Case{"WholeAnswerAsAnswered", OpenWay::kDecline,
             ProcessWay::kContinueInside, SkipWay::kAtOnce,
             ReadWay::kResponseAtOnce, false, kAnswered, true, 0, kSize - 1},
        Case{"WholeAnswerFromRequestedRange", OpenWay::kDecline,
             ProcessWay::kContinueInside, SkipWay::kAtOnce,
             ReadWay::kResponseAtOnce, false, kRange, true, 100, kSize - 1},
        Case{"WholeAnswerFromRequestedRangeWithoutSkip", OpenWay::kDecline,
             ProcessWay::kContinueInside, SkipWay::kNone,
             ReadWay::kResponseAtOnce, false, kRange, true, 100, kSize - 1}),
    [](const testing::TestParamInfo<Case>& info) {
      return std::string(info.param.name);
    });

}  // namespace
