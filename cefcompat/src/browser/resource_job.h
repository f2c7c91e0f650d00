// Drives one CefResourceHandler through a request: Open/ProcessRequest,
// GetResponseHeaders, Skip for a partial answer, then Read/ReadResponse.
//
// Threads: as in CEF, every handler call (and the factory's Create) happens
// on the IO thread, one at a time; callbacks that the handler runs (from any
// thread) are brought back to it. The job's own methods are called on its
// home thread, the one that starts it: the UI thread, or the IO thread itself
// (ReadBlocking on any thread but the IO thread), and its answers come back
// there. The body crosses in pieces: the IO thread reads ahead into a small
// queue that the home thread takes from, so neither waits for the other.
#ifndef CEFCOMPAT_SRC_BROWSER_RESOURCE_JOB_H_
#define CEFCOMPAT_SRC_BROWSER_RESOURCE_JOB_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "include/base/cef_callback.h"
#include "include/cef_request.h"
#include "include/cef_resource_handler.h"
#include "include/cef_response.h"
#include "include/cef_task.h"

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

  // Makes the request's handler (a factory's Create); runs on the IO thread
  // and is destroyed on the home thread. Null: no handler.
  using HandlerMaker = std::function<CefRefPtr<CefResourceHandler>()>;

  // |on_headers| runs once, on the home thread: with true when the response is
  // known (see response(), response_length()), false when the request
  // failed. Up to |read_ahead| bytes of body are read before they are asked
  // for; with 0 the handler is read only for a pending Read.
  ResourceJob(HandlerMaker make_handler,
              CefRefPtr<CefRequest> request,
              std::function<void(bool)> on_headers,
              BodyStart body_start = BodyStart::kAsAnswered,
              size_t read_ahead = 0);
  ResourceJob(CefRefPtr<CefResourceHandler> handler,
              CefRefPtr<CefRequest> request,
              std::function<void(bool)> on_headers,
              BodyStart body_start = BodyStart::kAsAnswered,
              size_t read_ahead = 0);
  ~ResourceJob() override;

  // Makes the calling thread (UI or IO) the job's home.
  void Start();
  // Valid once started.
  CefThreadId home() const { return home_; }

  // Valid once |on_headers| has run.
  CefRefPtr<CefResponse> response() const { return response_; }
  int64_t response_length() const { return response_length_; }
  // False when the maker gave no handler.
  bool handler_made() const { return handler_made_; }

  // Reads up to |size| bytes into |buffer| (valid until |done| runs).
  // |done| gets the byte count, 0 at the end, or -1 on failure; it may run
  // before Read returns. Home thread; one read at a time.
  void Read(void* buffer, size_t size, std::function<void(int64_t)> done);

  // The same, waiting for the bytes. Any thread but the IO thread.
  int64_t ReadBlocking(void* buffer, size_t size);

  // Drops the request: the handler is cancelled unless it completed, and is
  // called no more. A pending Read's |done| does not run. Home thread.
  void Abort();

  // Continuations from the handler's callbacks (IO thread).
  void OnContinue(bool proceed);
  // True while a handler call is running on the IO thread; a callback run
  // inside it is taken up when the call returns instead of through the loop.
  bool in_handler_call() const { return in_handler_call_; }
  void set_early_continue(bool proceed) { early_continue_ = proceed ? 1 : 0; }
  void OnSkipped(int64_t bytes);
  void OnReadDone(int bytes);

 private:
  enum class State { kIdle, kOpening, kHeaders, kSkipping, kBody, kDone };

  // IO thread.
  void StartOnIo();
  void RequestHeaders();
  void SkipMore();
  void FinishHeaders(bool ok);
  void Pump();
  bool ReadMore();
  void CompleteRead(int64_t result);
  void AbortOnIo();
  // Posts an answer to the home thread.
  void PostHome(base::OnceClosure answer);
  // Home thread.
  void OnHeadersKnown(bool ok);
  void Deliver();
  // Takes what is ready for a read of |size| into |buffer|: the count, 0 or
  // -1 when the body has ended, or false when nothing is ready yet. With
  // |mutex_| held; asks the IO thread for more when the queue runs low.
  bool TakeLocked(void* buffer, size_t size, int64_t* result);
  void RequestPumpLocked();
  // With |mutex_| held, on the IO thread: sends a Deliver to the home thread
  // when a read waits and can be answered (|pausing|: no more is read now).
  void PostDeliverLocked(bool pausing);

  // Used on the IO thread only.
  CefRefPtr<CefResourceHandler> handler_;  // released once the job is done
  HandlerMaker make_handler_;              // moved to |spent_maker_| when run
  int64_t body_left_ = -1;  // bytes the handler has still to give, if known
  State state_ = State::kIdle;
  int64_t skip_remaining_ = 0;
  int64_t discard_remaining_ = 0;  // skip done by reading, if Skip fails
  std::vector<char> discard_buffer_;
  bool legacy_read_ = false;  // ReadResponse instead of Read
  bool in_handler_call_ = false;
  int early_continue_ = -1;  // -1 none, 0 cancel, 1 continue
  std::vector<char> block_;  // the handler read in progress fills this

  // Set once (before construction ends, or on the IO thread before
  // |on_headers| is posted, or by Start), then read on the home thread.
  CefThreadId home_ = TID_UI;
  CefRefPtr<CefRequest> request_;
  CefRefPtr<CefResponse> response_;
  int64_t response_length_ = -1;
  bool handler_made_ = true;
  const BodyStart body_start_;
  const size_t read_ahead_;

  // Used on the home thread only (set on the IO thread before |on_headers|
  // is posted, or handed home by AbortOnIo): the maker once run, released
  // with the headers.
  HandlerMaker spent_maker_;
  std::function<void(bool)> on_headers_;
  char* read_buffer_ = nullptr;  // the pending Read's, valid until read_done_
  size_t read_size_ = 0;
  std::function<void(int64_t)> read_done_;

  // Between the threads, under |mutex_|.
  std::mutex mutex_;
  std::condition_variable ready_;  // for ReadBlocking
  std::deque<std::vector<char>> pieces_;
  size_t front_taken_ = 0;  // bytes of pieces_.front() already taken
  size_t ready_bytes_ = 0;
  bool ended_ = false;
  int64_t end_result_ = 0;  // 0 at the end, -1 on failure
  size_t demand_ = 0;       // size of the read waiting for bytes
  bool aborted_ = false;
  bool pump_requested_ = false;  // the IO thread reads, or is about to
  bool deliver_posted_ = false;  // a Deliver is on its way home

  IMPLEMENT_REFCOUNTING(ResourceJob);
};

// Makes the IO thread call no handler again except Cancel, and waits (for a
// bounded time) until a call in progress there has returned: the program
// may close what its handlers read once its message loop has ended. UI
// thread.
void StopResourceHandlers();

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_RESOURCE_JOB_H_
