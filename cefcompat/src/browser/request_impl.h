// CefRequest and CefResponse as plain value objects, and the request
// context they belong to.
#ifndef CEFCOMPAT_SRC_BROWSER_REQUEST_IMPL_H_
#define CEFCOMPAT_SRC_BROWSER_REQUEST_IMPL_H_

#include <mutex>
#include <string>

#include "include/cef_request.h"
#include "include/cef_request_context.h"
#include "include/cef_response.h"

namespace cefcompat {

// Header names compare without regard to case, as in HTTP.
bool HeaderNameEquals(const std::string& a, const std::string& b);

// ResourceJob passes the request to the handler on the IO thread and reads its Range header there,
// while other code may hold it elsewhere; hence the mutex.
class RequestImpl : public CefRequest {
 public:
  RequestImpl();

  // CefRequest methods:
  bool IsReadOnly() override;
  CefString GetURL() override;
  void SetURL(const CefString& url) override;
  CefString GetMethod() override;
  void SetMethod(const CefString& method) override;
  void SetReferrer(const CefString& referrer_url,
                   ReferrerPolicy policy) override;
  CefString GetReferrerURL() override;
  ReferrerPolicy GetReferrerPolicy() override;
  CefRefPtr<CefPostData> GetPostData() override;
  void SetPostData(CefRefPtr<CefPostData> postData) override;
  void GetHeaderMap(HeaderMap& headerMap) override;
  void SetHeaderMap(const HeaderMap& headerMap) override;
  CefString GetHeaderByName(const CefString& name) override;
  void SetHeaderByName(const CefString& name,
                       const CefString& value,
                       bool overwrite) override;
  void Set(const CefString& url,
           const CefString& method,
           CefRefPtr<CefPostData> postData,
           const HeaderMap& headerMap) override;
  int GetFlags() override;
  void SetFlags(int flags) override;
  CefString GetFirstPartyForCookies() override;
  void SetFirstPartyForCookies(const CefString& url) override;
  ResourceType GetResourceType() override;
  TransitionType GetTransitionType() override;
  uint64_t GetIdentifier() override;

  // These setters are not in the CefRequest interface, so only code holding a RequestImpl can
  // reach them. They take no lock: call them before another thread can see the request.
  void set_resource_type(ResourceType type) { resource_type_ = type; }
  void set_transition_type(TransitionType type) { transition_type_ = type; }
  void set_read_only(bool read_only) { read_only_ = read_only; }

 private:
  // Guards the strings, the referrer policy, the header map and the post data pointer. It is not
  // recursive, so a method holding it must not call another one that locks.
  std::mutex mutex_;
  std::string url_;
  // Reported until SetMethod or Set replaces it; the text is kept as given, so "post" is not
  // turned into "POST".
  std::string method_ = "GET";
  std::string referrer_;
  ReferrerPolicy referrer_policy_ = REFERRER_POLICY_DEFAULT;
  // A multimap, so one name can occur more than once.
  HeaderMap headers_;
  CefRefPtr<CefPostData> post_data_;
  int flags_ = 0;
  std::string first_party_;
  ResourceType resource_type_ = RT_SUB_RESOURCE;
  TransitionType transition_type_ = TT_LINK;
  // Has no default here because the constructor always assigns it.
  uint64_t identifier_;
  bool read_only_ = false;

  // The object deletes itself when the last reference goes, so create it with new and hold it in a
  // CefRefPtr, never on the stack.
  IMPLEMENT_REFCOUNTING(RequestImpl);
};

// ResourceJob::RequestHeaders creates one, presets status 200 and lets the handler fill it in,
// then reads back the error, the status and, for a 206, the Content-Range header to decide how
// many bytes to skip.
class ResponseImpl : public CefResponse {
 public:
  ResponseImpl() = default;

  // CefResponse methods:
  bool IsReadOnly() override;
  cef_errorcode_t GetError() override;
  void SetError(cef_errorcode_t error) override;
  int GetStatus() override;
  void SetStatus(int status) override;
  CefString GetStatusText() override;
  void SetStatusText(const CefString& statusText) override;
  CefString GetMimeType() override;
  void SetMimeType(const CefString& mimeType) override;
  CefString GetCharset() override;
  void SetCharset(const CefString& charset) override;
  CefString GetHeaderByName(const CefString& name) override;
  void SetHeaderByName(const CefString& name,
                       const CefString& value,
                       bool overwrite) override;
  void GetHeaderMap(HeaderMap& headerMap) override;
  void SetHeaderMap(const HeaderMap& headerMap) override;
  CefString GetURL() override;
  void SetURL(const CefString& url) override;

 private:
  std::mutex mutex_;
  // Any other value makes ResourceJob drop the handler and report that the headers failed.
  cef_errorcode_t error_ = ERR_NONE;
  // Stays 0 in a response from CefResponse::Create until someone sets it; only ResourceJob presets
  // 200.
  int status_ = 0;
  std::string status_text_;
  std::string mime_type_;
  std::string charset_;
  HeaderMap headers_;
  std::string url_;

  IMPLEMENT_REFCOUNTING(ResponseImpl);
};

// The one request context: every browser shares the web context's network
// and storage.
class RequestContextImpl : public CefRequestContext {
 public:
  // CefRequestContext methods:
  bool IsSame(CefRefPtr<CefRequestContext> other) override;
  // True for every instance, in keeping with the single context that GetGlobalContext returns.
  bool IsGlobal() override;
  CefString GetCachePath() override;

 private:
  IMPLEMENT_REFCOUNTING(RequestContextImpl);
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_REQUEST_IMPL_H_
