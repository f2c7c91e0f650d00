// A URI scheme request answered by a resource handler; see
// scheme_request.h.

#include "src/browser/scheme_request.h"

#include <libsoup/soup.h>

#include <string>
#include <utility>

#include "src/browser/body_stream.h"
#include "src/browser/browser_impl.h"
#include "src/browser/request_impl.h"
#include "src/browser/resource_job.h"

namespace cefcompat {

namespace {

// Turns a WebKit URI scheme request into a CEF one and hands the handler's answer back.
// AnswerSchemeRequest copies the request with RequestFrom, wraps the factory in a callback for the
// job and starts a ResourceJob. The job's completion callback ends the request through
// FinishWithResponse or FailRequest. From before Start until that callback runs, the request is
// referenced and the job is held by a heap-allocated reference; the callback frees both, so it
// must run exactly once.
CefRefPtr<RequestImpl> RequestFrom(WebKitURISchemeRequest* request) {
  CefRefPtr<RequestImpl> result = new RequestImpl();
  result->SetURL(std::string(webkit_uri_scheme_request_get_uri(request)));
  const gchar* method = webkit_uri_scheme_request_get_http_method(request);
  result->SetMethod(std::string(method ? method : "GET"));
  SoupMessageHeaders* headers =
      webkit_uri_scheme_request_get_http_headers(request);
  if (headers) {
    CefRequest::HeaderMap map;
    // The lambda captures nothing, as a C callback requires, and reaches the map through |data|.
    // The map is a multimap, so a header sent twice keeps both values.
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<CefRequest::HeaderMap*>(data)->insert(
              std::make_pair(CefString(name), CefString(value)));
        },
        &map);
    result->SetHeaderMap(map);
  }
  return result;
}

void FailRequest(WebKitURISchemeRequest* request, const char* message) {
  // The error stays ours after the finish call, hence the free below.
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void FinishWithResponse(WebKitURISchemeRequest* request,
                        CefRefPtr<ResourceJob> job) {
  CefRefPtr<CefResponse> response = job->response();
  GInputStream* stream =
      NewBodyStream(job, webkit_uri_scheme_request_get_web_view(request));
  // The response takes its own reference on the stream, so ours can go at once. A negative length
  // tells WebKit that the size is unknown.
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, job->response_length());
  g_object_unref(stream);

  // A status of 0 or less is sent as 200, while 404 stays 404.
  int status = response->GetStatus();
  std::string status_text = response->GetStatusText();
  webkit_uri_scheme_response_set_status(
      answer, static_cast<guint>(status > 0 ? status : 200),
      status_text.empty() ? nullptr : status_text.c_str());

  // For example, "text/html" and "utf-8" give "text/html; charset=utf-8"; a charset without a MIME
  // type is left out.
  std::string mime = response->GetMimeType();
  std::string charset = response->GetCharset();
  std::string content_type = mime;
  if (!mime.empty() && !charset.empty()) {
    content_type += "; charset=" + charset;
  }
  if (!content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(answer, content_type.c_str());
  }

  SoupMessageHeaders* headers =
      soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  CefResponse::HeaderMap map;
  response->GetHeaderMap(map);
  // A Content-Type among the handler's own headers wins over the one derived above.
  bool has_content_type = false;
  for (const auto& h : map) {
    std::string name = h.first;
    if (HeaderNameEquals(name, "Content-Type")) {
      has_content_type = true;
    }
    soup_message_headers_append(headers, name.c_str(),
                                h.second.ToString().c_str());
  }
  if (!has_content_type && !content_type.empty()) {
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  }
  // A known length, 0 included, is announced unless the handler already did so.
  if (job->response_length() >= 0 &&
      !soup_message_headers_get_one(headers, "Content-Length")) {
    std::string length = std::to_string(job->response_length());
    soup_message_headers_append(headers, "Content-Length", length.c_str());
  }
  // The response takes over |headers|, so |answer| alone is released at the end.
  webkit_uri_scheme_response_set_http_headers(answer, headers);
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
}

}  // namespace

void AnswerSchemeRequest(WebKitURISchemeRequest* request,
                         CefRefPtr<CefSchemeHandlerFactory> factory) {
  std::string scheme = webkit_uri_scheme_request_get_scheme(request);
  if (!factory) {
    FailRequest(request, "no handler for this URL");
    return;
  }
  CefRefPtr<BrowserImpl> browser =
      BrowserImpl::FromWebView(webkit_uri_scheme_request_get_web_view(request));
  CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
  CefRefPtr<RequestImpl> cef_request = RequestFrom(request);
  // The factory runs on the IO thread, as in CEF.
  ResourceJob::HandlerMaker make_handler = [factory, browser, frame, scheme,
                                            cef_request] {
    return factory->Create(browser, frame, scheme, cef_request);
  };
  g_object_ref(request);
  // The job holds itself through the callback until the headers are known.
  CefRefPtr<ResourceJob>* self = new CefRefPtr<ResourceJob>();
  *self = new ResourceJob(
      std::move(make_handler), cef_request,
      [request, self](bool ok) {
        // Take the job out first: deleting |self| drops the reference that held it, and the
        // branches below still use it.
        CefRefPtr<ResourceJob> job = *self;
        delete self;
        if (ok) {
          FinishWithResponse(request, job);
        } else if (!job->handler_made()) {
          FailRequest(request, "request not handled");
        } else {
          FailRequest(request, "request cancelled by its handler");
        }
        g_object_unref(request);
      },
      ResourceJob::BodyStart::kAsAnswered, kBodyReadAhead);
  // This second reference keeps the job alive through Start even if the callback has already
  // deleted |self|.
  CefRefPtr<ResourceJob> job = *self;
  job->Start();
}

}  // namespace cefcompat
