// Media ranges for the web processes' media source; see
// media_range_fetcher.h.

#include "src/browser/media_range_fetcher.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "include/cef_scheme.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/browser/request_impl.h"
#include "src/browser/resource_job.h"
#include "src/browser/scheme_registry.h"
#include "src/common/media_channel_wire.h"

namespace cefcompat {

namespace {

// One range being fetched. Kept alive by whatever waits on it: the job's
// pending answer, or the sink's |more|. Used on the thread that started it,
// the UI or the IO thread (the handler runs on the IO thread, through the
// job).
class MediaFetch : public std::enable_shared_from_this<MediaFetch> {
 public:
  MediaFetch(MediaPieceSink sink, int64_t want)
      : sink_(std::move(sink)), want_(want) {}

  ~MediaFetch() { DropJob(); }

  void Start(ResourceJob::HandlerMaker make_handler,
             CefRefPtr<CefRequest> request) {
    std::shared_ptr<MediaFetch> self = shared_from_this();
    // A handler that ignores the range answers 200 with the whole body: the
    // job skips to the range's start then too. The IO thread keeps the next
    // piece ready while this one is written: a seek waits for no thread
    // hop per piece, and a channel still holds at most two.
    job_ = new ResourceJob(
        std::move(make_handler), request,
        [self](bool ok) { self->OnHeaders(ok); },
        ResourceJob::BodyStart::kRequestedRange, kMediaChannelPiece);
    CefRefPtr<ResourceJob> job = job_;
    job->Start();
  }

  // Tells the sink that there is nothing (more) to read.
  void End() {
    DropJob();
    MediaPiece piece = piece_;
    piece.last = true;
    sink_(piece, [] {});
  }

 private:
  void OnHeaders(bool ok) {
    if (!ok) {
      End();
      return;
    }
    CefRefPtr<CefResponse> response = job_->response();
    piece_.status = response->GetStatus();
    std::string content_range = response->GetHeaderByName("Content-Range");
    size_t slash = content_range.rfind('/');
    if (slash != std::string::npos) {
      piece_.total =
          g_ascii_strtoll(content_range.c_str() + slash + 1, nullptr, 10);
    } else {
      piece_.total = job_->response_length();
    }
    if (piece_.status != 200 && piece_.status != 206) {
      End();
      return;
    }
    ReadPiece();
  }

  void ReadPiece() {
    int64_t room = std::min<int64_t>(want_ - got_, sizeof(chunk_));
    if (room <= 0 || !job_) {
      End();
      return;
    }
    std::shared_ptr<MediaFetch> self = shared_from_this();
    job_->Read(chunk_, static_cast<size_t>(room),
               [self](int64_t n) { self->OnRead(n); });
  }

  void OnRead(int64_t n) {
    if (n <= 0) {
      End();
      return;
    }
    got_ += n;
    MediaPiece piece = piece_;
    piece.data = chunk_;
    piece.size = static_cast<size_t>(n);
    piece.last = got_ >= want_;
    std::shared_ptr<MediaFetch> self = shared_from_this();
    if (piece.last) {
      DropJob();
      // Keeps |chunk_| for the sink until it drops this.
      sink_(piece, [self] {});
      return;
    }
    sink_(piece, [self] { self->ReadPiece(); });
  }

  void DropJob() {
    if (!job_) {
      return;
    }
    CefRefPtr<ResourceJob> job = std::move(job_);
    job_ = nullptr;
    job->Abort();
    // Released from the loop: this may run inside one of the job's calls.
    CefPostTask(job->home(),
                base::BindOnce([](CefRefPtr<ResourceJob>) {}, job));
  }

  MediaPieceSink sink_;
  const int64_t want_;
  int64_t got_ = 0;
  CefRefPtr<ResourceJob> job_;  // null once the fetch has ended
  MediaPiece piece_;            // status and total, once known
  char chunk_[kMediaChannelPiece];
};

}  // namespace

void FetchMediaRange(const std::string& url,
                     int64_t offset,
                     int64_t length,
                     MediaPieceSink sink) {
  auto fetch = std::make_shared<MediaFetch>(std::move(sink), length);
  size_t colon = url.find(':');
  gchar* lower =
      g_ascii_strdown(url.c_str(), colon == std::string::npos ? 0 : colon);
  std::string scheme = lower;
  g_free(lower);
  CefRefPtr<CefSchemeHandlerFactory> factory =
      FindSchemeHandlerFactory(scheme, url.c_str());
  // The range comes from a web process: its last byte must be a number.
  if (!factory || offset < 0 || length <= 0 || length > G_MAXINT64 - offset) {
    fetch->End();
    return;
  }
  CefRefPtr<RequestImpl> request = new RequestImpl();
  request->SetURL(url);
  request->set_resource_type(RT_MEDIA);
  std::string range = "bytes=" + std::to_string(offset) + "-" +
                      std::to_string(offset + length - 1);
  request->SetHeaderByName("Range", range, true);
  // Made on the IO thread; no handler ends the fetch like a failed one.
  fetch->Start(
      [factory, scheme, request] {
        return factory->Create(nullptr, nullptr, scheme, request);
      },
      request);
}

}  // namespace cefcompat
