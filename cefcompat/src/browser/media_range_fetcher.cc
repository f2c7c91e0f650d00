// Media ranges for the web processes' media source; see
// media_range_fetcher.h.

#include "src/browser/media_range_fetcher.h"

#include <glib.h>

#include <algorithm>
#include <utility>

#include "include/cef_scheme.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/browser/request_impl.h"
#include "src/browser/resource_job.h"
#include "src/browser/scheme_registry.h"

namespace cefcompat {

namespace {

// One range being fetched; owned by itself until |done| runs. UI thread
// only.
struct MediaFetch {
  std::function<void(MediaRange)> done;
  CefRefPtr<ResourceJob> job;
  MediaRange range;
  int64_t want = 0;
  // A read that completes inside ResourceJob::Read() leaves its result here
  // for ReadMediaMore's loop.
  bool in_read = false;
  bool read_ready = false;
  int64_t read_result = 0;
  char chunk[65536];
};

void FinishFetch(MediaFetch* fetch) {
  std::function<void(MediaRange)> done = std::move(fetch->done);
  MediaRange range = std::move(fetch->range);
  CefRefPtr<ResourceJob> job = fetch->job;
  delete fetch;
  done(std::move(range));
  if (job) {
    job->Abort();
    // Released from the loop: this may run inside one of the job's calls.
    CefPostTask(TID_UI, base::BindOnce([](CefRefPtr<ResourceJob>) {}, job));
  }
}

// Keeps the |n| bytes just read; false when the fetch has ended (and is
// gone).
bool TakeRead(MediaFetch* fetch, int64_t n) {
  if (n <= 0) {
    FinishFetch(fetch);
    return false;
  }
  fetch->range.data.insert(fetch->range.data.end(), fetch->chunk,
                           fetch->chunk + n);
  return true;
}

// Reads until the range is complete or the body ends. Reads that complete
// at once are taken up by this loop rather than by recursion, so that a
// range read in many small pieces keeps the stack flat.
void ReadMediaMore(MediaFetch* fetch) {
  for (;;) {
    int64_t room = std::min<int64_t>(
        fetch->want - static_cast<int64_t>(fetch->range.data.size()),
        sizeof(fetch->chunk));
    if (room <= 0) {
      FinishFetch(fetch);
      return;
    }
    fetch->in_read = true;
    fetch->read_ready = false;
    fetch->job->Read(fetch->chunk, static_cast<size_t>(room),
                     [fetch](int64_t n) {
                       if (fetch->in_read) {
                         fetch->read_ready = true;
                         fetch->read_result = n;
                       } else if (TakeRead(fetch, n)) {
                         ReadMediaMore(fetch);
                       }
                     });
    fetch->in_read = false;
    if (!fetch->read_ready) {
      return;  // the callback above goes on later
    }
    if (!TakeRead(fetch, fetch->read_result)) {
      return;
    }
  }
}

}  // namespace

void FetchMediaRange(const std::string& url,
                     int64_t offset,
                     int64_t length,
                     std::function<void(MediaRange)> done) {
  MediaFetch* fetch = new MediaFetch();
  fetch->done = std::move(done);
  size_t colon = url.find(':');
  gchar* lower =
      g_ascii_strdown(url.c_str(), colon == std::string::npos ? 0 : colon);
  std::string scheme = lower;
  g_free(lower);
  CefRefPtr<CefSchemeHandlerFactory> factory =
      FindSchemeHandlerFactory(scheme, url.c_str());
  // The range comes from a web process: its last byte must be a number.
  if (!factory || offset < 0 || length <= 0 || length > G_MAXINT64 - offset) {
    FinishFetch(fetch);
    return;
  }
  fetch->want = length;
  CefRefPtr<RequestImpl> request = new RequestImpl();
  request->SetURL(url);
  request->set_resource_type(RT_MEDIA);
  std::string range = "bytes=" + std::to_string(offset) + "-" +
                      std::to_string(offset + length - 1);
  request->SetHeaderByName("Range", range, true);
  CefRefPtr<CefResourceHandler> handler =
      factory->Create(nullptr, nullptr, scheme, request);
  if (!handler) {
    FinishFetch(fetch);
    return;
  }
  // A handler that ignores the range answers 200 with the whole body: the
  // job skips to the range's start then too.
  fetch->job = new ResourceJob(
      handler, request,
      [fetch](bool ok) {
        if (!ok) {
          FinishFetch(fetch);
          return;
        }
        CefRefPtr<CefResponse> response = fetch->job->response();
        fetch->range.status = response->GetStatus();
        std::string content_range = response->GetHeaderByName("Content-Range");
        size_t slash = content_range.rfind('/');
        if (slash != std::string::npos) {
          fetch->range.total =
              g_ascii_strtoll(content_range.c_str() + slash + 1, nullptr, 10);
        } else {
          fetch->range.total = fetch->job->response_length();
        }
        if (fetch->range.status != 200 && fetch->range.status != 206) {
          FinishFetch(fetch);
          return;
        }
        ReadMediaMore(fetch);
      },
      ResourceJob::BodyStart::kRequestedRange);
  CefRefPtr<ResourceJob> job = fetch->job;
  job->Start();
}

}  // namespace cefcompat
