// Media ranges for the web processes' media source; see
// media_range_fetcher.h.

#include "src/browser/media_range_fetcher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "include/cef_scheme.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/browser/request_impl.h"
#include "src/browser/resource_job.h"
#include "src/browser/scheme_registry.h"
#include "src/common/value_codec.h"

namespace cefcompat {

namespace {

// One range being fetched; owned by itself until the reply goes out. UI
// thread only.
struct MediaFetch {
  WebKitUserMessage* message;  // strong reference, dropped by the reply
  CefRefPtr<ResourceJob> job;
  std::vector<char> data;
  int64_t want = 0;
  int status = 0;
  int64_t total = -1;
  char chunk[65536];
};

void ReplyMedia(MediaFetch* fetch) {
  GVariant* bytes = g_variant_new_fixed_array(
      G_VARIANT_TYPE_BYTE, fetch->data.data(), fetch->data.size(), 1);
  GVariant* reply = g_variant_new("(ix@ay)", fetch->status,
                                  static_cast<gint64>(fetch->total), bytes);
  webkit_user_message_send_reply(
      fetch->message, webkit_user_message_new(kMediaReplyName, reply));
  g_object_unref(fetch->message);
  CefRefPtr<ResourceJob> job = fetch->job;
  delete fetch;
  if (job) {
    job->Abort();
    // Released from the loop: this may run inside one of the job's calls.
    CefPostTask(TID_UI, base::BindOnce([](CefRefPtr<ResourceJob>) {}, job));
  }
}

void ReadMediaMore(MediaFetch* fetch) {
  int64_t room =
      std::min<int64_t>(fetch->want - static_cast<int64_t>(fetch->data.size()),
                        sizeof(fetch->chunk));
  if (room <= 0) {
    ReplyMedia(fetch);
    return;
  }
  fetch->job->Read(fetch->chunk, static_cast<size_t>(room), [fetch](int64_t n) {
    if (n <= 0) {
      ReplyMedia(fetch);
      return;
    }
    fetch->data.insert(fetch->data.end(), fetch->chunk, fetch->chunk + n);
    ReadMediaMore(fetch);
  });
}

}  // namespace

void HandleMediaRequest(WebKitUserMessage* message) {
  GVariant* params = webkit_user_message_get_parameters(message);
  MediaFetch* fetch = new MediaFetch();
  fetch->message = WEBKIT_USER_MESSAGE(g_object_ref(message));
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(sxx)"))) {
    fetch->status = -1;
    ReplyMedia(fetch);
    return;
  }
  const gchar* url = nullptr;
  gint64 offset = 0;
  gint64 length = 0;
  g_variant_get(params, "(&sxx)", &url, &offset, &length);
  const char* colon = strchr(url, ':');
  gchar* lower = g_ascii_strdown(url, colon ? colon - url : 0);
  std::string scheme = lower;
  g_free(lower);
  CefRefPtr<CefSchemeHandlerFactory> factory =
      FindSchemeHandlerFactory(scheme, url);
  if (!factory || offset < 0 || length <= 0) {
    fetch->status = -1;
    ReplyMedia(fetch);
    return;
  }
  fetch->want = length;
  CefRefPtr<RequestImpl> request = new RequestImpl();
  request->SetURL(std::string(url));
  request->set_resource_type(RT_MEDIA);
  std::string range = "bytes=" + std::to_string(offset) + "-" +
                      std::to_string(offset + length - 1);
  request->SetHeaderByName("Range", range, true);
  CefRefPtr<CefResourceHandler> handler =
      factory->Create(nullptr, nullptr, scheme, request);
  if (!handler) {
    fetch->status = -1;
    ReplyMedia(fetch);
    return;
  }
  // A handler that ignores the range answers 200 with the whole body: the
  // job skips to the range's start then too.
  fetch->job = new ResourceJob(
      handler, request,
      [fetch](bool ok) {
        if (!ok) {
          fetch->status = -1;
          ReplyMedia(fetch);
          return;
        }
        CefRefPtr<CefResponse> response = fetch->job->response();
        fetch->status = response->GetStatus();
        std::string content_range = response->GetHeaderByName("Content-Range");
        size_t slash = content_range.rfind('/');
        if (slash != std::string::npos) {
          fetch->total =
              g_ascii_strtoll(content_range.c_str() + slash + 1, nullptr, 10);
        } else {
          fetch->total = fetch->job->response_length();
        }
        if (fetch->status != 200 && fetch->status != 206) {
          ReplyMedia(fetch);
          return;
        }
        ReadMediaMore(fetch);
      },
      ResourceJob::BodyStart::kRequestedRange);
  CefRefPtr<ResourceJob> job = fetch->job;
  job->Start();
}

}  // namespace cefcompat
