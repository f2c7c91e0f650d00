// The handler state machine; see resource_job.h.

#include "src/browser/resource_job.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/browser/request_impl.h"

namespace cefcompat {

namespace {

// The handler's callbacks. Continuations always run from the UI loop, never
// inside the handler call that triggered them.
class JobCallback : public CefCallback {
 public:
  explicit JobCallback(CefRefPtr<ResourceJob> job) : job_(job) {}
  void Continue() override { Post(true); }
  void Cancel() override { Post(false); }

 private:
  void Post(bool proceed) {
    CefRefPtr<ResourceJob> job = job_;
    job_ = nullptr;
    if (job && CefCurrentlyOn(TID_UI) && job->in_handler_call()) {
      job->set_early_continue(proceed);
      return;
    }
    if (job) {
      CefPostTask(TID_UI, base::BindOnce([](CefRefPtr<ResourceJob> j,
                                            bool p) { j->OnContinue(p); },
                                         job, proceed));
    }
  }
  // Taken by the first Continue or Cancel, from whichever thread runs it.
  CefRefPtr<ResourceJob> job_;
  IMPLEMENT_REFCOUNTING(JobCallback);
};

// The count callbacks of Skip and Read: each hands its count to |Done| on
// the UI thread, at most once.
template <class Interface, typename Count, void (ResourceJob::*Done)(Count)>
class CountCallback : public Interface {
 public:
  explicit CountCallback(CefRefPtr<ResourceJob> job) : job_(job) {}
  void Continue(Count count) override {
    CefRefPtr<ResourceJob> job = job_;
    job_ = nullptr;
    if (job) {
      CefPostTask(TID_UI, base::BindOnce([](CefRefPtr<ResourceJob> j,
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

ResourceJob::ResourceJob(CefRefPtr<CefResourceHandler> handler,
                         CefRefPtr<CefRequest> request,
                         std::function<void(bool)> on_headers,
                         BodyStart body_start)
    : handler_(handler),
      request_(request),
      on_headers_(on_headers),
      body_start_(body_start) {}

ResourceJob::~ResourceJob() = default;

void ResourceJob::Start() {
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
    if (proceed) {
      ReadMore();
    } else {
      CompleteRead(-1);
    }
    return;
  }
  if (proceed) {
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
  if (!ok && handler_) {
    handler_->Cancel();
    handler_ = nullptr;
  }
  std::function<void(bool)> callback = std::move(on_headers_);
  on_headers_ = nullptr;
  if (callback) {
    callback(ok);
  }
}

void ResourceJob::Read(void* buffer,
                       size_t size,
                       std::function<void(int64_t)> done) {
  if (state_ != State::kBody) {
    done(state_ == State::kDone ? 0 : -1);
    return;
  }
  read_buffer_ = static_cast<char*>(buffer);
  read_size_ = size;
  read_done_ = std::move(done);
  ReadMore();
}

void ResourceJob::ReadMore() {
  while (state_ == State::kBody && read_done_) {
    char* target = read_buffer_;
    int want = static_cast<int>(std::min<size_t>(read_size_, 1 << 30));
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
        return;  // the callback brings the count
      }
      if (!ok) {
        CompleteRead(bytes_read < 0 ? -1 : 0);
        return;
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
          return;
        }
        return;  // the callback says when to read again
      }
      if (!ok || bytes_read < 0) {
        CompleteRead(0);
        return;
      }
    }
    if (target == discard) {
      discard_remaining_ -= bytes_read;
      continue;
    }
    CompleteRead(bytes_read);
    return;
  }
}

void ResourceJob::OnReadDone(int bytes) {
  if (state_ != State::kBody) {
    return;
  }
  if (bytes > 0 && discard_remaining_ > 0) {
    // The bytes went to the discard buffer, which is gone; count them.
    discard_remaining_ -= bytes;
    ReadMore();
    return;
  }
  CompleteRead(bytes > 0 ? bytes : (bytes == 0 ? 0 : -1));
}

void ResourceJob::CompleteRead(int64_t result) {
  if (result <= 0) {
    state_ = State::kDone;
    if (result < 0 && handler_) {
      handler_->Cancel();
    }
    handler_ = nullptr;
  }
  std::function<void(int64_t)> done = std::move(read_done_);
  read_done_ = nullptr;
  read_buffer_ = nullptr;
  if (done) {
    done(result);
  }
}

void ResourceJob::Abort() {
  if (state_ == State::kDone) {
    return;
  }
  state_ = State::kDone;
  if (handler_) {
    handler_->Cancel();
    handler_ = nullptr;
  }
  on_headers_ = nullptr;
  read_done_ = nullptr;
}

}  // namespace cefcompat
