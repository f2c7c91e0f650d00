// Drives one CefResourceHandler through a request: Open/ProcessRequest,
// GetResponseHeaders, Skip for a partial answer, then Read/ReadResponse.
// Every handler call happens on the UI thread, one at a time; callbacks
// that the handler runs (from any thread) are brought back to it.
#ifndef CEFCOMPAT_SRC_BROWSER_RESOURCE_JOB_H_
#define CEFCOMPAT_SRC_BROWSER_RESOURCE_JOB_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "include/cef_request.h"
#include "include/cef_resource_handler.h"
#include "include/cef_response.h"

namespace cefcompat {

class ResourceJob : public virtual CefBaseRefCounted {
 public:
  // Where the body that Read() gives begins.
  enum class BodyStart {
    // A 206 answer at its range's first byte (Skip), any other answer at
    // its start: what WebKit expects of a response.
    kAsAnswered,
    // Also a 200 answer to a request with a Range header is skipped to the
    // range's first byte, for callers that want exactly the requested bytes
    // even from a handler that ignores ranges.
    kRequestedRange,
  };

  // |on_headers| runs once: with true when the response is known (see
  // response(), response_length()), false when the request failed.
  ResourceJob(CefRefPtr<CefResourceHandler> handler,
              CefRefPtr<CefRequest> request,
              std::function<void(bool)> on_headers,
              BodyStart body_start = BodyStart::kAsAnswered);
  ~ResourceJob() override;

  void Start();

  CefRefPtr<CefResponse> response() const { return response_; }
  int64_t response_length() const { return response_length_; }

  // Reads up to |size| bytes into |buffer| (valid until |done| runs).
  // |done| gets the byte count, 0 at the end, or -1 on failure.
  void Read(void* buffer, size_t size, std::function<void(int64_t)> done);

  // Drops the request: the handler is cancelled unless it completed.
  void Abort();

  // Continuations from the handler's callbacks (UI thread).
  void OnContinue(bool proceed);
  // True while a handler call is running on the UI thread; a callback run
  // inside it is taken up when the call returns instead of through the loop.
  bool in_handler_call() const { return in_handler_call_; }
  void set_early_continue(bool proceed) { early_continue_ = proceed ? 1 : 0; }
  void OnSkipped(int64_t bytes);
  void OnReadDone(int bytes);

 private:
  enum class State { kIdle, kOpening, kHeaders, kSkipping, kBody, kDone };

  void RequestHeaders();
  void SkipMore();
  void FinishHeaders(bool ok);
  void ReadMore();
  void CompleteRead(int64_t result);

  // All members are used on the UI thread only.
  CefRefPtr<CefResourceHandler> handler_;  // released once the job is done
  CefRefPtr<CefRequest> request_;
  CefRefPtr<CefResponse> response_;
  std::function<void(bool)> on_headers_;
  const BodyStart body_start_;
  State state_ = State::kIdle;
  int64_t response_length_ = -1;
  int64_t skip_remaining_ = 0;
  int64_t discard_remaining_ = 0;  // skip done by reading, if Skip fails
  std::vector<char> discard_buffer_;
  bool legacy_read_ = false;  // ReadResponse instead of Read
  bool in_handler_call_ = false;
  int early_continue_ = -1;  // -1 none, 0 cancel, 1 continue

  // The read in progress. |read_buffer_| belongs to the caller of Read()
  // and is valid until |read_done_| runs.
  char* read_buffer_ = nullptr;
  size_t read_size_ = 0;
  std::function<void(int64_t)> read_done_;

  IMPLEMENT_REFCOUNTING(ResourceJob);
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_RESOURCE_JOB_H_
