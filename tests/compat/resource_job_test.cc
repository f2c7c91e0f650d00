// ResourceJob against handlers that answer in each way CEF's resource
// handler contract allows: at once or later from another thread, through
// the current entry points (Open, Read) or the older ones (ProcessRequest,
// ReadResponse), with or without a Skip of their own.

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/browser/body_stream.h"
#include "src/browser/request_impl.h"
#include "src/browser/resource_job.h"
#include "src/common/logging_impl.h"
#include "tests/compat/io_thread_wait.h"

namespace {

using cefcompat::ResourceJob;
using io_thread_wait::WaitForIoThread;

// kDecline leaves the answer to the base class, which sends the job on to ProcessRequest; the
// other three settle the request through Open alone.
enum class OpenWay { kDecline, kAtOnce, kLater, kCancelAtOnce };
enum class ProcessWay { kContinueInside, kCancelInside, kLater, kRefuse };
enum class SkipWay { kAtOnce, kLater, kNone };
// The first two answer through Read itself. The three kResponse ways leave Read to the base class,
// so that the job has to fall back to ReadResponse.
enum class ReadWay {
  kAtOnce,
  kLater,
  kResponseAtOnce,
  kResponseLater,
  kResponseContinueInside
};

// One row of the contract table: how the handler behaves at each step, and what the job must make
// of it. When headers_ok is false the test stops before the body, so first and last are not looked
// at.
struct Case {
  const char* name;
  OpenWay open;
  ProcessWay process;
  SkipWay skip;
  ReadWay read;
  bool ranged_answer;  // the handler honours "bytes=100-199" (206)
  // Matters when the handler ignores the range and answers 200: kAsAnswered then expects bytes 0
  // to 999, kRequestedRange bytes 100 to 999.
  ResourceJob::BodyStart body_start;
  bool headers_ok;
  size_t first;  // the body expected: bytes first..last of the resource
  size_t last;
  // Added to the length the handler declares (kUnknownLength: it declares
  // none): the body is what Read gives, whatever the length said.
  int64_t declared_error = 0;
};

// A marker, compared before any sum is made. It lies far above the real errors in the table, the
// largest of which is just under 4 GiB, so it cannot be taken for one of them.
constexpr int64_t kUnknownLength = int64_t{1} << 50;

// Failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

constexpr size_t kSize = 1000;  // byte i of the resource is i % 251

// The pattern repeats every 251 bytes, which fits neither the 64-byte pieces nor the round offsets
// used here, so a lost, doubled or shifted piece changes the bytes seen. Byte 300, for example, is
// 49.
char ByteAt(size_t i) {
  return static_cast<char>(i % 251);
}

// Runs |closure| on another thread (CEF's file thread).
void Later(base::OnceClosure closure) {
  CefPostTask(TID_FILE_USER_VISIBLE, std::move(closure));
}

// The closure holds its own reference, so the callback stays alive after the handler's method has
// returned and until the other thread runs it.
void ContinueLater(CefRefPtr<CefCallback> callback) {
  Later(base::BindOnce([](CefRefPtr<CefCallback> c) { c->Continue(); },
                       callback));
}

// Where and how the handler's methods ran: each must run on CEF's IO
// thread, never two at once.
struct CallLog {
  // Atomic because the handler writes these on the IO thread while the test reads them on its own,
  // and because a call on a wrong thread must still be counted properly.
  std::atomic<int> calls{0};
  std::atomic<int> off_io_thread{0};
  std::atomic<int> overlapping{0};
  std::atomic<int> running{0};
};

// Put at the top of a handler method, it logs the call and marks it as running until the method
// returns. A call made from inside another one counts as overlapping too, so a job that re-entered
// the handler from within Continue would be caught.
class CallScope {
 public:
  explicit CallScope(CallLog* log) : log_(log) {
    ++log_->calls;
    // The second check fails a thread that passes for both IO and UI, which the first alone would
    // let through.
    if (!CefCurrentlyOn(TID_IO) || CefCurrentlyOn(TID_UI)) {
      ++log_->off_io_thread;
    }
    // The increment and the test use one atomic result, so of two calls that enter together at
    // least one sees a value above 1.
    if (++log_->running > 1) {
      ++log_->overlapping;
    }
  }
  ~CallScope() { --log_->running; }

 private:
  CallLog* log_;
};

class ScriptedHandler : public CefResourceHandler {
 public:
  // The case is copied, but the log is only pointed to and must outlive the last call to the
  // handler.
  ScriptedHandler(const Case& c, CallLog* log) : case_(c), log_(log) {}

  bool Open(CefRefPtr<CefRequest> request,
            bool& handle_request,
            CefRefPtr<CefCallback> callback) override {
    CallScope scope(log_);
    switch (case_.open) {
      case OpenWay::kDecline:
        return CefResourceHandler::Open(request, handle_request, callback);
      case OpenWay::kAtOnce:
        handle_request = true;
        return true;
      case OpenWay::kLater:
        // Returning true with handle_request false means the decision is still open and will come
        // through the callback.
        handle_request = false;
        ContinueLater(callback);
        return true;
      case OpenWay::kCancelAtOnce:
        // Returning false with handle_request true refuses the request on the spot, whereas false
        // with false would mean a fallback to ProcessRequest.
        handle_request = true;
        return false;
    }
    return false;
  }

  bool ProcessRequest(CefRefPtr<CefRequest> request,
                      CefRefPtr<CefCallback> callback) override {
    CallScope scope(log_);
    switch (case_.process) {
      case ProcessWay::kContinueInside:
        // The callback fires before this method has returned true, so the job must accept an
        // answer that arrives while its own call is still in progress.
        callback->Continue();
        return true;
      case ProcessWay::kCancelInside:
        // The cancel has to win over the true returned after it: the table expects failed headers
        // here.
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
    CallScope scope(log_);
    if (case_.ranged_answer) {
      response->SetStatus(206);
      response->SetHeaderByName("Content-Range", "bytes 100-199/1000", true);
      // end_ is a position in the resource, one past the last byte, not a length: bytes 100-199
      // give 200. position_ stays at 0 even for this ranged answer, so the job must first get past
      // the 100 bytes before the range, by Skip or by reading and dropping them.
      end_ = 200;
      response_length = 100;
    } else {
      response->SetStatus(200);
      end_ = kSize;
      response_length = kSize;
    }
    // Only the declared length is bent; end_ keeps the true end, so what Read gives is unchanged.
    // An error of -40 declares 60 for the 100-byte range, and -950 declares 50 for the whole
    // resource, which is less than the requested start of 100.
    response_length = case_.declared_error == kUnknownLength
                          ? -1
                          : response_length + case_.declared_error;
  }

  bool Skip(int64_t bytes_to_skip,
            int64_t& bytes_skipped,
            CefRefPtr<CefResourceSkipCallback> callback) override {
    CallScope scope(log_);
    if (case_.skip == SkipWay::kNone) {
      return CefResourceHandler::Skip(bytes_to_skip, bytes_skipped, callback);
    }
    position_ += static_cast<size_t>(bytes_to_skip);
    if (case_.skip == SkipWay::kLater) {
      // Zero bytes with a true return means the skip is pending; the count follows through the
      // callback. position_ has already moved, so the bytes must not be read before that callback
      // has come.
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
    CallScope scope(log_);
    if (case_.read != ReadWay::kAtOnce && case_.read != ReadWay::kLater) {
      return CefResourceHandler::Read(data_out, bytes_to_read, bytes_read,
                                      callback);
    }
    // The bytes go into the buffer at once even for kLater, and only their count comes late. At
    // the end of the body n is 0, and the end is then reported directly, with false and no
    // callback.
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
    CallScope scope(log_);
    bytes_read = 0;
    // False with zero bytes is the end of the body, unlike the true with zero bytes below, which
    // asks the job to wait for the callback.
    if (position_ >= end_) {
      return false;
    }
    // Every other piece is "not ready yet" and comes on the next call.
    if (case_.read != ReadWay::kResponseAtOnce && !delayed_) {
      delayed_ = true;
      if (case_.read == ReadWay::kResponseLater) {
        ContinueLater(callback);
      } else {
        // Here Continue comes before the method has said that it is waiting. The job must remember
        // it and call again, or the read would never finish.
        callback->Continue();
      }
      return true;
    }
    delayed_ = false;
    bytes_read = Copy(data_out, bytes_to_read);
    return true;
  }

  void Cancel() override { CallScope scope(log_); }

 private:
  int Copy(void* data_out, int bytes_to_read) {
    // The inner min keeps the unsigned subtraction from wrapping if position_ has gone past end_;
    // the result is then 0. With position_ at 164, end_ at 200 and 64 bytes asked for, 36 are
    // copied.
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
  CallLog* const log_;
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
    // The flag is a plain bool, so it must be set by a callback that this loop dispatches, or one
    // that ran before the loop was entered. Each turn blocks until a source is ready; a job that
    // never answers hangs the test here.
    while (!done) {
      g_main_context_iteration(nullptr, TRUE);
    }
  }
};

TEST_P(ResourceJobTest, DeliversTheExpectedBody) {
  const Case& c = GetParam();
  // Read on demand only, ahead by less than the body, and ahead by more.
  for (size_t read_ahead : {size_t{0}, size_t{30}, size_t{256} << 10}) {
    SCOPED_TRACE(testing::Message() << "read ahead " << read_ahead);
    CefRefPtr<cefcompat::RequestImpl> request = new cefcompat::RequestImpl();
    request->SetURL("test://app/data.bin");
    // Sent in every case. The handler does not parse it: its ranged answer is fixed to the same
    // bytes, 100 to 199.
    request->SetHeaderByName("Range", "bytes=100-199", true);
    bool headers_known = false;
    bool headers_ok = false;
    CallLog log;
    CefRefPtr<ResourceJob> job = new ResourceJob(
        new ScriptedHandler(c, &log), request,
        [&](bool ok) {
          headers_known = true;
          headers_ok = ok;
        },
        c.body_start, read_ahead);
    job->Start();
    RunUntil(headers_known);
    ASSERT_EQ(c.headers_ok, headers_ok);
    // A refused request has no body to read. The IO thread is still waited for, so that calls
    // under way are counted before the log goes out of scope.
    if (!headers_ok) {
      WaitForIoThread();
      EXPECT_EQ(0, log.off_io_thread);
      continue;
    }

    std::string body;
    for (;;) {
      // Smaller than any expected body, so each takes several reads: 100 bytes need at least two,
      // and one more that returns 0 for the end.
      char piece[64];
      bool done = false;
      int64_t result = 0;
      // The callback may run inside Read or later from the loop; RunUntil copes with both, as it
      // looks at the flag before it waits.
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
    WaitForIoThread();
    // Shows that the handler was really called and logged; without this the two zeros below would
    // prove nothing.
    EXPECT_LT(0, log.calls);
    EXPECT_EQ(0, log.off_io_thread);
    EXPECT_EQ(0, log.overlapping);
  }
}

constexpr auto kAnswered = ResourceJob::BodyStart::kAsAnswered;
constexpr auto kRange = ResourceJob::BodyStart::kRequestedRange;

// Settings a row should not reach are chosen to betray a wrong turn. Rows that answer in Open
// carry kRefuse, so a job that still asked ProcessRequest would fail them, and OpenCancelsAtOnce
// carries kContinueInside, so a job that fell back there would wrongly succeed.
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
             ReadWay::kResponseAtOnce, false, kRange, true, 100, kSize - 1},
        // A length that is wrong or missing does not cut or stretch the body.
        Case{"DeclaredLengthShort", OpenWay::kAtOnce, ProcessWay::kRefuse,
             SkipWay::kAtOnce, ReadWay::kAtOnce, true, kAnswered, true, 100,
             199, -40},
        Case{"DeclaredLengthLong", OpenWay::kAtOnce, ProcessWay::kRefuse,
             SkipWay::kAtOnce, ReadWay::kLater, true, kAnswered, true, 100, 199,
             40},
        Case{"DeclaredLengthUnknown", OpenWay::kAtOnce, ProcessWay::kRefuse,
             SkipWay::kAtOnce, ReadWay::kAtOnce, true, kAnswered, true, 100,
             199, kUnknownLength},
        // 4 GiB exactly: 0 in a 32-bit size_t.
        Case{"DeclaredLengthFourGibibytes", OpenWay::kAtOnce,
             ProcessWay::kRefuse, SkipWay::kAtOnce, ReadWay::kAtOnce, true,
             kAnswered, true, 100, 199, (int64_t{1} << 32) - 100},
        Case{"WholeAnswerDeclaredShortFromRequestedRange", OpenWay::kDecline,
             ProcessWay::kContinueInside, SkipWay::kAtOnce,
             ReadWay::kResponseAtOnce, false, kRange, true, 100, kSize - 1,
             -950}),
    [](const testing::TestParamInfo<Case>& info) {
      // GoogleTest takes only letters, digits and underscores here, and each name must be unique
      // in the suite.
      return std::string(info.param.name);
    });

// A long body given as fast as it is asked for, in 1000-byte reads; logs
// every call and whether one came after Cancel.
class LongBodyHandler : public CefResourceHandler {
 public:
  static constexpr int64_t kLength = 4 << 20;

  explicit LongBodyHandler(CallLog* log) : log_(log) {}

  bool Open(CefRefPtr<CefRequest> request,
            bool& handle_request,
            CefRefPtr<CefCallback> callback) override {
    Enter();
    handle_request = true;
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response,
                          int64_t& response_length,
                          CefString& redirectUrl) override {
    Enter();
    response->SetStatus(200);
    response_length = kLength;
  }
  bool Read(void* data_out,
            int bytes_to_read,
            int& bytes_read,
            CefRefPtr<CefResourceReadCallback> callback) override {
    Enter();
    // The 4194304 bytes come as 4194 full pieces and a last one of 304 if the job offers at least
    // 1000 bytes of room each time. After that n is 0 and the false return ends the body.
    int n = static_cast<int>(
        std::min<int64_t>({kLength - position_, bytes_to_read, 1000}));
    char* out = static_cast<char*>(data_out);
    for (int i = 0; i < n; ++i) {
      out[i] = ByteAt(static_cast<size_t>(position_ + i));
    }
    position_ += n;
    served += n;
    bytes_read = n;
    return n > 0;
  }
  void Cancel() override {
    // Enter comes before the count goes up, so the first Cancel is not itself logged as a call
    // after Cancel, while a second one would be.
    Enter();
    ++cancels;
  }

  std::atomic<int64_t> served{0};
  std::atomic<int> cancels{0};
  std::atomic<int> calls_after_cancel{0};

 private:
  void Enter() {
    CallScope scope(log_);
    if (cancels > 0) {
      ++calls_after_cancel;
    }
  }

  CallLog* const log_;
  int64_t position_ = 0;  // IO thread
  IMPLEMENT_REFCOUNTING(LongBodyHandler);
};

class ResourceJobBodyTest : public testing::Test {
 protected:
  void SetUp() override { cefcompat::SetTaskPostingEnabled(true); }
  void TearDown() override { cefcompat::SetTaskPostingEnabled(false); }

  // A started job whose headers are known.
  CefRefPtr<ResourceJob> Started(size_t read_ahead) {
    CefRefPtr<cefcompat::RequestImpl> request = new cefcompat::RequestImpl();
    request->SetURL("test://app/long.bin");
    bool known = false;
    CefRefPtr<ResourceJob> job = new ResourceJob(
        handler_, request, [&known](bool) { known = true; },
        ResourceJob::BodyStart::kAsAnswered, read_ahead);
    job->Start();
    // The callback writes to a local of this method, so the method may not return before it has
    // run.
    while (!known) {
      g_main_context_iteration(nullptr, TRUE);
    }
    return job;
  }

  // Declared before the handler, which is given its address, and therefore destroyed after the
  // fixture's reference to the handler is gone.
  CallLog log_;
  CefRefPtr<LongBodyHandler> handler_ = new LongBodyHandler(&log_);
};

TEST_F(ResourceJobBodyTest, ReadsAheadNoFurtherThanItsBound) {
  constexpr size_t kAhead = 100000;
  CefRefPtr<ResourceJob> job = Started(kAhead);
  // Nobody reads: the IO thread stops once the bound is reached.
  for (int i = 0; i < 20; ++i) {
    // Turns of the IO thread and the UI loop alternate, so that work either one posts to the other
    // moves on. A job that ignored its bound would keep reading during these rounds.
    WaitForIoThread();
    g_main_context_iteration(nullptr, FALSE);
  }
  EXPECT_GE(handler_->served, static_cast<int64_t>(kAhead));
  // A read may start just below the bound and add at most 1000 bytes, hence the margin: the count
  // must end between 100000 and 100999.
  EXPECT_LT(handler_->served, static_cast<int64_t>(kAhead) + 1000);
  job->Abort();
  WaitForIoThread();
  EXPECT_EQ(1, handler_->cancels);
  EXPECT_EQ(0, log_.off_io_thread);
}

TEST_F(ResourceJobBodyTest, NoHandlerCallAfterAnAbortInTheMiddle) {
  CefRefPtr<ResourceJob> job = Started(256 << 10);
  // Abort while the IO thread is reading ahead, with a read of it taken and
  // another pending.
  char piece[300000];
  bool done = false;
  job->Read(piece, sizeof(piece), [&done](int64_t) { done = true; });
  // If the first read was answered at once, nothing would be waiting any more, so a second is
  // made. If it was not, the first is itself the pending one.
  if (done) {
    done = false;
    job->Read(piece, sizeof(piece), [&done](int64_t) { done = true; });
  }
  job->Abort();
  // Gives tasks posted before the abort time to run, so that a stray handler call would show in
  // the counts below.
  for (int i = 0; i < 5; ++i) {
    WaitForIoThread();
    g_main_context_iteration(nullptr, FALSE);
  }
  EXPECT_EQ(1, handler_->cancels);
  EXPECT_EQ(0, handler_->calls_after_cancel);
  EXPECT_EQ(0, log_.overlapping);
  EXPECT_EQ(0, log_.off_io_thread);
  // Proves that the abort fell in the middle: had the whole body been served already, the checks
  // above would say little.
  EXPECT_LT(handler_->served, LongBodyHandler::kLength);
}

TEST_F(ResourceJobBodyTest, BlockingReadsFromAnotherThreadGetTheWholeBody) {
  CefRefPtr<ResourceJob> job = Started(64 << 10);
  std::string body;
  // Starts above zero so that the 0 checked below can only come from a read that reported the end.
  int64_t last = 1;
  std::thread reader([&] {
    std::vector<char> piece(5000);
    while ((last = job->ReadBlocking(piece.data(), piece.size())) > 0) {
      body.append(piece.data(), static_cast<size_t>(last));
    }
  });
  // This thread sits in join and does not run its main loop, so blocking reads that needed the UI
  // loop to make progress would hang here. The join also makes body and last fit to be read
  // without a lock.
  reader.join();
  EXPECT_EQ(0, last);
  ASSERT_EQ(static_cast<size_t>(LongBodyHandler::kLength), body.size());
  // Looks at about a thousand places rather than all four million bytes. The step is no multiple
  // of 251, so the samples fall on differing values of the pattern, and the size check before it
  // catches lost or extra bytes.
  for (size_t i = 0; i < body.size(); i += 4093) {
    ASSERT_EQ(ByteAt(i), body[i]) << i;
  }
  WaitForIoThread();
  // A body read to its end is finished, not cancelled.
  EXPECT_EQ(0, handler_->cancels);
  EXPECT_EQ(0, log_.overlapping);
}

// WebKit reads a scheme body at G_PRIORITY_HIGH_IDLE, one read after the
// other, and GTK draws the window at G_PRIORITY_HIGH_IDLE + 20. With the
// body read ahead every read could be answered at once; a frame queued
// while the body flows must still be drawn before the next piece.
TEST_F(ResourceJobBodyTest, BodyStreamReadsLetAQueuedFrameDrawFirst) {
  CefRefPtr<ResourceJob> job = Started(cefcompat::kBodyReadAhead);
  GInputStream* stream = cefcompat::NewBodyStream(job, nullptr);
  // From here the stream has to keep the job alive by itself, as the test no longer holds it.
  job = nullptr;

  // State shared by the read callback and the idle callback. Both run on this thread's main loop,
  // so it needs no lock, but it must outlive each source that points to it.
  struct Reader {
    GInputStream* stream;
    char piece[8192];
    std::string body;
    bool ended = false;
    bool failed = false;
    bool frame_queued = false;
    int frames_late = 0;  // reads answered before the queued frame drew
    int frames = 0;
  } reader;
  reader.stream = stream;

  // In GLib a larger number is a lower priority, so a read that is ready at G_PRIORITY_HIGH_IDLE
  // would go before this frame each time. The frame is drawn in time only if the stream holds its
  // answer back.
  static const auto queue_frame = [](Reader* r) {
    r->frame_queued = true;
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE + 20,
        [](gpointer data) -> gboolean {
          Reader* r = static_cast<Reader*>(data);
          r->frame_queued = false;
          ++r->frames;
          return G_SOURCE_REMOVE;
        },
        r, nullptr);
  };
  // Static so that the lambda can name itself for the next read without a capture, which a plain C
  // callback could not carry.
  static GAsyncReadyCallback on_read = [](GObject* source, GAsyncResult* result,
                                          gpointer data) {
    Reader* r = static_cast<Reader*>(data);
    gssize n =
        g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    // Looked at before a new frame is queued: a flag still set means that this piece overtook the
    // frame queued after the previous one.
    if (r->frame_queued) {
      ++r->frames_late;
    }
    // Zero is the end of the body and a negative count an error; either stops the chain of reads.
    if (n <= 0) {
      r->failed = n < 0;
      r->ended = true;
      return;
    }
    r->body.append(r->piece, static_cast<size_t>(n));
    // Queued before the next read is started, so the frame is already waiting when that read could
    // be answered.
    queue_frame(r);
    g_input_stream_read_async(r->stream, r->piece, sizeof(r->piece),
                              G_PRIORITY_HIGH_IDLE, nullptr, on_read, r);
  };
  g_input_stream_read_async(stream, reader.piece, sizeof(reader.piece),
                            G_PRIORITY_HIGH_IDLE, nullptr, on_read, &reader);
  while (!reader.ended) {
    g_main_context_iteration(nullptr, TRUE);
  }
  // Runs what is still queued, since a leftover frame would hold a pointer to the reader on this
  // stack.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }

  EXPECT_FALSE(reader.failed);
  ASSERT_EQ(static_cast<size_t>(LongBodyHandler::kLength), reader.body.size());
  for (size_t i = 0; i < reader.body.size(); i += 4093) {
    ASSERT_EQ(ByteAt(i), reader.body[i]) << i;
  }
  EXPECT_EQ(0, reader.frames_late) << "of " << reader.frames << " frames";
  g_object_unref(stream);
  WaitForIoThread();
  EXPECT_EQ(0, handler_->cancels);
  EXPECT_EQ(0, log_.off_io_thread);
}

}  // namespace
