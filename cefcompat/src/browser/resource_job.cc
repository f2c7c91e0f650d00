// The handler state machine; see resource_job.h.

#include "src/browser/resource_job.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/browser/request_impl.h"
#include "src/browser/ui_idle_queue.h"

namespace cefcompat {

namespace {

// The most read from the handler in one call.
constexpr size_t kBlock = 64 << 10;
// Reads of up to this many bytes are appended to the last piece.
constexpr size_t kSmallRead = 4096;
// The read that finds the end of a body of known length.
constexpr size_t kEndProbe = 4096;

// Set once the program's message loop has ended: no handler is called again
// but for Cancel.
std::atomic<bool> g_handlers_stopped{false};
// Whether any job has used the IO thread.
std::atomic<bool> g_io_used{false};

// The handler's callbacks. Continuations always run from the IO thread's
// loop, never inside the handler call that triggered them.
class JobCallback : public CefCallback {
 public:
  explicit JobCallback(CefRefPtr<ResourceJob> job) : job_(job) {}
  void Continue() override { Post(true); }
  void Cancel() override { Post(false); }

 private:
  void Post(bool proceed) {
    CefRefPtr<ResourceJob> job = job_;
    job_ = nullptr;
    if (job && CefCurrentlyOn(TID_IO) && job->in_handler_call()) {
      job->set_early_continue(proceed);
      return;
    }
    if (job) {
      CefPostTask(TID_IO, base::BindOnce([](CefRefPtr<ResourceJob> j,
                                            bool p) { j->OnContinue(p); },
                                         job, proceed));
    }
  }
  // Taken by the first Continue or Cancel, from whichever thread runs it.
  CefRefPtr<ResourceJob> job_;
  IMPLEMENT_REFCOUNTING(JobCallback);
};

// The count callbacks of Skip and Read: each hands its count to |Done| on
// the IO thread, at most once.
template <class Interface, typename Count, void (ResourceJob::*Done)(Count)>
class CountCallback : public Interface {
 public:
  explicit CountCallback(CefRefPtr<ResourceJob> job) : job_(job) {}
  void Continue(Count count) override {
    CefRefPtr<ResourceJob> job = job_;
    job_ = nullptr;
    if (job) {
      CefPostTask(TID_IO, base::BindOnce([](CefRefPtr<ResourceJob> j,
                                            Count n) { (j.get()->*Done)(n); },
                                         job, count));
    }
  }

 private:
  // Taken by the first Continue, from whichever thread runs it.
  CefRefPtr<ResourceJob> job_;
  IMPLEMENT_REFCOUNTING(CountCallback);
};

using SkipCallback =
    CountCallback<CefResourceSkipCallback, int64_t, &ResourceJob::OnSkipped>;
using ReadCallback =
    CountCallback<CefResourceReadCallback, int, &ResourceJob::OnReadDone>;

// First byte of the request's "bytes=N-" range, else 0.
int64_t RequestedFirstByte(CefRefPtr<CefRequest> request) {
  std::string range = request->GetHeaderByName("Range");
  size_t pos = range.find("bytes=");
  if (pos != std::string::npos && pos + 6 < range.size() &&
      g_ascii_isdigit(range[pos + 6])) {
    return std::strtoll(range.c_str() + pos + 6, nullptr, 10);
  }
  return 0;
}

// First byte of a partial answer: from the response's Content-Range, else
// from the request's range.
int64_t FirstRangeByte(CefRefPtr<CefRequest> request,
                       CefRefPtr<CefResponse> response) {
  std::string content_range = response->GetHeaderByName("Content-Range");
  if (content_range.compare(0, 6, "bytes ") == 0) {
    return std::strtoll(content_range.c_str() + 6, nullptr, 10);
  }
  return RequestedFirstByte(request);
}

}  // namespace

ResourceJob::ResourceJob(HandlerMaker make_handler,
                         CefRefPtr<CefRequest> request,
                         std::function<void(bool)> on_headers,
                         BodyStart body_start,
                         size_t read_ahead)
    : make_handler_(std::move(make_handler)),
      request_(request),
      body_start_(body_start),
      read_ahead_(read_ahead),
      on_headers_(std::move(on_headers)) {}

ResourceJob::ResourceJob(CefRefPtr<CefResourceHandler> handler,
                         CefRefPtr<CefRequest> request,
                         std::function<void(bool)> on_headers,
                         BodyStart body_start,
                         size_t read_ahead)
    : handler_(handler),
      request_(request),
      body_start_(body_start),
      read_ahead_(read_ahead),
      on_headers_(std::move(on_headers)) {}

ResourceJob::~ResourceJob() = default;

void ResourceJob::Start() {
  home_ = CefCurrentlyOn(TID_IO) ? TID_IO : TID_UI;
  g_io_used = true;
  CefPostTask(TID_IO, base::BindOnce(&ResourceJob::StartOnIo,
                                     CefRefPtr<ResourceJob>(this)));
}

void ResourceJob::StartOnIo() {
  bool aborted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    aborted = aborted_;
  }
  if (make_handler_) {
    if (!aborted && !g_handlers_stopped) {
      handler_ = make_handler_();
    }
    handler_made_ = handler_ != nullptr;
  }
  if (aborted) {
    // What the maker holds (a browser, a frame) belongs to the job's home.
    if (make_handler_) {
      CefPostTask(home_, base::BindOnce([](const HandlerMaker&) {},
                                        std::move(make_handler_)));
    }
    make_handler_ = nullptr;
    state_ = State::kDone;
    handler_ = nullptr;
    return;
  }
  // Otherwise it goes home with the headers.
  spent_maker_ = std::move(make_handler_);
  make_handler_ = nullptr;
  if (!handler_ || g_handlers_stopped) {
    FinishHeaders(false);
    return;
  }
  state_ = State::kOpening;
  bool handle_request = false;
  CefRefPtr<JobCallback> callback = new JobCallback(this);
  if (handler_->Open(request_, handle_request, callback)) {
    if (handle_request) {
      RequestHeaders();
    }
    // Otherwise the handler decides later through the callback.
    return;
  }
  if (handle_request) {
    FinishHeaders(false);  // cancelled at once
    return;
  }
  // The older entry point.
  callback = new JobCallback(this);
  early_continue_ = -1;
  in_handler_call_ = true;
  bool accepted = handler_->ProcessRequest(request_, callback);
  in_handler_call_ = false;
  if (!accepted) {
    FinishHeaders(false);
    return;
  }
  if (early_continue_ >= 0) {
    // Continued (or cancelled) inside ProcessRequest: go on at once.
    if (early_continue_) {
      RequestHeaders();
    } else {
      FinishHeaders(false);
    }
  }
}

void ResourceJob::OnContinue(bool proceed) {
  if (state_ != State::kOpening && state_ != State::kBody) {
    return;
  }
  if (state_ == State::kBody) {
    // A ReadResponse callback: read again.
    if (!proceed) {
      CompleteRead(-1);
    } else if (ReadMore()) {
      Pump();
    }
    return;
  }
  if (proceed && !g_handlers_stopped) {
    RequestHeaders();
  } else {
    FinishHeaders(false);
  }
}

void ResourceJob::RequestHeaders() {
  state_ = State::kHeaders;
  response_ = new ResponseImpl();
  response_->SetStatus(200);
  int64_t length = -1;
  CefString redirect;
  handler_->GetResponseHeaders(response_, length, redirect);
  response_length_ = length;
  body_left_ = length;
  if (response_->GetError() != ERR_NONE) {
    FinishHeaders(false);
    return;
  }
  if (response_->GetStatus() == 206) {
    skip_remaining_ = FirstRangeByte(request_, response_);
  } else if (response_->GetStatus() == 200 &&
             body_start_ == BodyStart::kRequestedRange) {
    // The handler ignored the range and answers with the whole body.
    skip_remaining_ = RequestedFirstByte(request_);
    body_left_ = length >= skip_remaining_ ? length - skip_remaining_ : -1;
  }
  if (skip_remaining_ > 0) {
    state_ = State::kSkipping;
    SkipMore();
    return;
  }
  FinishHeaders(true);
}

void ResourceJob::SkipMore() {
  while (skip_remaining_ > 0 && state_ == State::kSkipping) {
    if (g_handlers_stopped) {
      FinishHeaders(false);
      return;
    }
    int64_t skipped = 0;
    CefRefPtr<SkipCallback> callback = new SkipCallback(this);
    bool ok = handler_->Skip(skip_remaining_, skipped, callback);
    if (ok && skipped > 0) {
      skip_remaining_ -= skipped;
      continue;
    }
    if (ok && skipped == 0) {
      return;  // the callback reports the count
    }
    // No Skip of its own: read the bytes and drop them.
    discard_remaining_ = skip_remaining_;
    skip_remaining_ = 0;
  }
  FinishHeaders(true);
}

void ResourceJob::OnSkipped(int64_t bytes) {
  if (state_ != State::kSkipping) {
    return;
  }
  if (bytes <= 0) {
    discard_remaining_ = skip_remaining_;
    skip_remaining_ = 0;
    FinishHeaders(true);
    return;
  }
  skip_remaining_ -= bytes;
  SkipMore();
}

void ResourceJob::FinishHeaders(bool ok) {
  state_ = ok ? State::kBody : State::kDone;
  if (!ok) {
    if (handler_) {
      handler_->Cancel();
      handler_ = nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    end_result_ = -1;
  }
  PostHome(base::BindOnce(&ResourceJob::OnHeadersKnown,
                          CefRefPtr<ResourceJob>(this), ok));
  if (!ok || read_ahead_ == 0) {
    return;
  }
  // The first piece is read while the UI thread hands the headers over.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pump_requested_ || aborted_) {
      return;
    }
    pump_requested_ = true;
  }
  Pump();
}

void ResourceJob::OnHeadersKnown(bool ok) {
  spent_maker_ = nullptr;
  std::function<void(bool)> callback = std::move(on_headers_);
  on_headers_ = nullptr;
  if (callback) {
    callback(ok);
  }
}

void ResourceJob::Pump() {
  for (;;) {
    size_t want;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const size_t target = std::max(read_ahead_, demand_);
      if (aborted_ || state_ != State::kBody || ready_bytes_ >= target) {
        pump_requested_ = false;
        PostDeliverLocked(true);
        return;
      }
      want = std::min(kBlock, target - ready_bytes_);
    }
    // A body of known length is read in a block of its size (and its end
    // with a small one): most files an app loads are far below kBlock.
    if (body_left_ >= 0) {
      // Compared as 64-bit numbers: a size_t of 32 bits would wrap.
      const int64_t cap =
          std::max<int64_t>(body_left_, static_cast<int64_t>(kEndProbe));
      if (cap < static_cast<int64_t>(want)) {
        want = static_cast<size_t>(cap);
      }
    }
    block_.resize(want);
    if (!ReadMore()) {
      // A callback of the handler goes on; hand over what there is.
      std::lock_guard<std::mutex> lock(mutex_);
      PostDeliverLocked(true);
      return;
    }
  }
}

void ResourceJob::PostHome(base::OnceClosure answer) {
  // On the UI thread answers give way to drawing; the IO thread has no
  // drawing to give way to, and its other work must not starve them.
  if (home_ == TID_UI) {
    SchemeAnswerQueue().Post(std::move(answer));
  } else {
    CefPostTask(home_, std::move(answer));
  }
}

void ResourceJob::PostDeliverLocked(bool pausing) {
  if (demand_ == 0 || deliver_posted_ || aborted_) {
    return;
  }
  // A waiting read is answered once it can be filled, at the end, or when
  // no more bytes are coming for now: not a hop per tiny handler read.
  if (ended_ || ready_bytes_ >= demand_ || (pausing && ready_bytes_ > 0)) {
    deliver_posted_ = true;
    PostHome(
        base::BindOnce(&ResourceJob::Deliver, CefRefPtr<ResourceJob>(this)));
  }
}

bool ResourceJob::ReadMore() {
  while (state_ == State::kBody) {
    if (g_handlers_stopped) {
      CompleteRead(-1);
      return true;
    }
    char* target = block_.data();
    int want = static_cast<int>(std::min<size_t>(block_.size(), 1 << 30));
    char* discard = nullptr;
    if (discard_remaining_ > 0) {
      discard_buffer_.resize(16384);
      discard = target = discard_buffer_.data();
      want = static_cast<int>(
          std::min<int64_t>(discard_remaining_, discard_buffer_.size()));
    }
    int bytes_read = 0;
    bool ok;
    if (!legacy_read_) {
      ok = handler_->Read(target, want, bytes_read, new ReadCallback(this));
      if (!ok && bytes_read == -1) {
        legacy_read_ = true;  // Read is not implemented
        continue;
      }
      if (ok && bytes_read == 0) {
        return false;  // the callback brings the count
      }
      if (!ok) {
        CompleteRead(bytes_read < 0 ? -1 : 0);
        return true;
      }
    } else {
      early_continue_ = -1;
      in_handler_call_ = true;
      ok = handler_->ReadResponse(target, want, bytes_read,
                                  new JobCallback(this));
      in_handler_call_ = false;
      if (ok && bytes_read == 0) {
        if (early_continue_ == 1) {
          continue;  // data is ready already: read again
        }
        if (early_continue_ == 0) {
          CompleteRead(-1);
          return true;
        }
        return false;  // the callback says when to read again
      }
      if (!ok || bytes_read < 0) {
        CompleteRead(0);
        return true;
      }
    }
    if (target == discard) {
      discard_remaining_ -= bytes_read;
      continue;
    }
    CompleteRead(bytes_read);
    return true;
  }
  return true;
}

void ResourceJob::OnReadDone(int bytes) {
  if (state_ != State::kBody) {
    return;
  }
  if (bytes > 0 && discard_remaining_ > 0) {
    // The bytes went to the discard buffer: count them.
    discard_remaining_ -= bytes;
  } else {
    CompleteRead(bytes > 0 ? bytes : (bytes == 0 ? 0 : -1));
    Pump();
    return;
  }
  if (ReadMore()) {
    Pump();
  }
}

void ResourceJob::CompleteRead(int64_t result) {
  if (result <= 0) {
    state_ = State::kDone;
    if (result < 0 && handler_) {
      handler_->Cancel();
    }
    handler_ = nullptr;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (result > 0) {
    const size_t n = static_cast<size_t>(result);
    if (body_left_ >= 0) {
      body_left_ = std::max<int64_t>(0, body_left_ - result);
    }
    ready_bytes_ += n;
    if (n <= kSmallRead && !pieces_.empty() &&
        pieces_.back().size() + n <= kBlock) {
      // Handlers that answer a few bytes at a time fill one piece.
      pieces_.back().insert(pieces_.back().end(), block_.begin(),
                            block_.begin() + n);
    } else {
      block_.resize(n);
      pieces_.push_back(std::move(block_));
      block_ = std::vector<char>();
    }
  } else {
    ended_ = true;
    end_result_ = result < 0 ? -1 : 0;
  }
  ready_.notify_all();
  PostDeliverLocked(false);
}

bool ResourceJob::TakeLocked(void* buffer, size_t size, int64_t* result) {
  if (aborted_) {
    *result = 0;
    return true;
  }
  if (ready_bytes_ == 0) {
    if (!ended_) {
      return false;
    }
    *result = end_result_;
    return true;
  }
  char* out = static_cast<char*>(buffer);
  size_t taken = 0;
  while (taken < size && !pieces_.empty()) {
    std::vector<char>& front = pieces_.front();
    size_t n = std::min(size - taken, front.size() - front_taken_);
    memcpy(out + taken, front.data() + front_taken_, n);
    taken += n;
    front_taken_ += n;
    if (front_taken_ == front.size()) {
      pieces_.pop_front();
      front_taken_ = 0;
    }
  }
  ready_bytes_ -= taken;
  *result = static_cast<int64_t>(taken);
  // Reads ahead again once half of what may be ahead has been taken.
  if (read_ahead_ > 0 && !ended_ && !pump_requested_ &&
      ready_bytes_ <= read_ahead_ / 2) {
    RequestPumpLocked();
  }
  return true;
}

void ResourceJob::RequestPumpLocked() {
  pump_requested_ = true;
  CefPostTask(TID_IO,
              base::BindOnce(&ResourceJob::Pump, CefRefPtr<ResourceJob>(this)));
}

void ResourceJob::Read(void* buffer,
                       size_t size,
                       std::function<void(int64_t)> done) {
  int64_t result = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!TakeLocked(buffer, size, &result)) {
      read_buffer_ = static_cast<char*>(buffer);
      read_size_ = size;
      read_done_ = std::move(done);
      demand_ = size;
      if (!pump_requested_) {
        RequestPumpLocked();
      }
      return;
    }
  }
  done(result);
}

void ResourceJob::Deliver() {
  int64_t result = 0;
  std::function<void(int64_t)> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    deliver_posted_ = false;
    if (!read_done_ || !TakeLocked(read_buffer_, read_size_, &result)) {
      return;
    }
    demand_ = 0;
    done = std::move(read_done_);
    read_done_ = nullptr;
    read_buffer_ = nullptr;
  }
  done(result);
}

int64_t ResourceJob::ReadBlocking(void* buffer, size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  int64_t result = 0;
  while (!TakeLocked(buffer, size, &result)) {
    demand_ = size;
    if (!pump_requested_) {
      RequestPumpLocked();
    }
    ready_.wait(lock);
  }
  demand_ = 0;
  return result;
}

void ResourceJob::Abort() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (aborted_) {
      return;
    }
    aborted_ = true;
    pieces_.clear();
    front_taken_ = 0;
    ready_bytes_ = 0;
    demand_ = 0;
    ready_.notify_all();
  }
  on_headers_ = nullptr;
  read_done_ = nullptr;
  read_buffer_ = nullptr;
  CefPostTask(TID_IO, base::BindOnce(&ResourceJob::AbortOnIo,
                                     CefRefPtr<ResourceJob>(this)));
}

void ResourceJob::AbortOnIo() {
  if (state_ == State::kOpening || state_ == State::kHeaders ||
      state_ == State::kSkipping) {
    // No headers go home now: the maker goes back alone.
    CefPostTask(home_, base::BindOnce([](const HandlerMaker&) {},
                                      std::move(spent_maker_)));
    spent_maker_ = nullptr;
  }
  if (state_ != State::kDone && state_ != State::kIdle) {
    state_ = State::kDone;
    if (handler_) {
      handler_->Cancel();
    }
  }
  state_ = State::kDone;
  handler_ = nullptr;
}

void StopResourceHandlers() {
  g_handlers_stopped = true;
  if (!g_io_used) {
    return;
  }
  // A task behind whatever the IO thread is doing now.
  struct Barrier {
    std::mutex mutex;
    std::condition_variable cond;
    bool passed = false;
  };
  auto barrier = std::make_shared<Barrier>();
  if (!CefPostTask(TID_IO, base::BindOnce(
                               [](std::shared_ptr<Barrier> b) {
                                 std::lock_guard<std::mutex> lock(b->mutex);
                                 b->passed = true;
                                 b->cond.notify_all();
                               },
                               barrier))) {
    return;
  }
  std::unique_lock<std::mutex> lock(barrier->mutex);
  barrier->cond.wait_for(lock, std::chrono::seconds(5),
                         [&barrier] { return barrier->passed; });
}

}  // namespace cefcompat
