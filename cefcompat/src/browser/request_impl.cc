// Request and response value objects, and the request context.

#include "src/browser/request_impl.h"

#include <atomic>

#include <glib.h>

namespace cefcompat {

// Keeps the data of a request and its response, and supplies the Create and GetGlobalContext
// factories of the CEF interfaces. One thread can fill an object while another, such as the IO
// thread running a ResourceJob, reads it: string and header getters return copies taken under the
// object's mutex, while post data is shared by reference. Header access by name in both classes
// goes through two helpers that take no lock themselves and rely on the caller holding it. Names
// match by folding ASCII letters only, whatever the locale, so "RANGE" and "range" are one header.
bool HeaderNameEquals(const std::string& a, const std::string& b) {
  return g_ascii_strcasecmp(a.c_str(), b.c_str()) == 0;
}

namespace {

// Atomic because requests can be created on several threads at once; each takes its own number.
std::atomic<uint64_t> g_next_request_id{1};

// Scans every entry because the map is ordered by exact spelling: a find() for "Range" would miss
// a stored "range". With "range: bytes=100-" stored, a lookup of "Range" returns "bytes=100-". The
// caller must hold the owner's mutex.
CefString FindHeader(const CefRequest::HeaderMap& map, const CefString& name) {
  std::string key = name;
  for (const auto& h : map) {
    if (HeaderNameEquals(h.first.ToString(), key)) {
      return h.second;
    }
  }
  // An absent header and one with an empty value look the same to the caller.
  return CefString();
}

// With overwrite false, a header already present under any casing stays and the new value is
// dropped. The caller must hold the owner's mutex.
void SetHeader(CefRequest::HeaderMap& map,
               const CefString& name,
               const CefString& value,
               bool overwrite) {
  std::string key = name;
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (HeaderNameEquals(it->first.ToString(), key)) {
      if (!overwrite) {
        return;
      }
      // Erasing invalidates the iterator, so the loop has to end here. The insert below then
      // stores the new spelling too: "content-type" set over "Content-Type" is kept as
      // "content-type".
      map.erase(it);
      break;
    }
  }
  map.insert(std::make_pair(name, value));
}

}  // namespace

// The post-increment gives the first request 1 and the second 2.
RequestImpl::RequestImpl() : identifier_(g_next_request_id++) {}

bool RequestImpl::IsReadOnly() {
  return read_only_;
}

CefString RequestImpl::GetURL() {
  std::lock_guard<std::mutex> lock(mutex_);
  return url_;
}

void RequestImpl::SetURL(const CefString& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  // ToString makes a UTF-8 copy that the request owns, since a CefString may merely refer to a
  // buffer held elsewhere. The text is stored as given, without being parsed or checked.
  url_ = url.ToString();
}

CefString RequestImpl::GetMethod() {
  std::lock_guard<std::mutex> lock(mutex_);
  return method_;
}

void RequestImpl::SetMethod(const CefString& method) {
  std::lock_guard<std::mutex> lock(mutex_);
  method_ = method.ToString();
}

void RequestImpl::SetReferrer(const CefString& referrer_url,
                              ReferrerPolicy policy) {
  // The URL and its policy change under one lock, so no getter runs between the two writes.
  std::lock_guard<std::mutex> lock(mutex_);
  referrer_ = referrer_url.ToString();
  referrer_policy_ = policy;
}

CefString RequestImpl::GetReferrerURL() {
  std::lock_guard<std::mutex> lock(mutex_);
  return referrer_;
}

CefRequest::ReferrerPolicy RequestImpl::GetReferrerPolicy() {
  std::lock_guard<std::mutex> lock(mutex_);
  return referrer_policy_;
}

// The lock covers only the pointer. The caller gets the same object the request holds, not a copy,
// and null if none was set.
CefRefPtr<CefPostData> RequestImpl::GetPostData() {
  std::lock_guard<std::mutex> lock(mutex_);
  return post_data_;
}

void RequestImpl::SetPostData(CefRefPtr<CefPostData> postData) {
  std::lock_guard<std::mutex> lock(mutex_);
  post_data_ = postData;
}

void RequestImpl::GetHeaderMap(HeaderMap& headerMap) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces whatever the caller's map held; later changes to that map do not reach the request.
  headerMap = headers_;
}

void RequestImpl::SetHeaderMap(const HeaderMap& headerMap) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces the whole set without merging names, so "Accept" and "accept" in the given map both
  // stay as separate entries.
  headers_ = headerMap;
}

CefString RequestImpl::GetHeaderByName(const CefString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindHeader(headers_, name);
}

void RequestImpl::SetHeaderByName(const CefString& name,
                                  const CefString& value,
                                  bool overwrite) {
  std::lock_guard<std::mutex> lock(mutex_);
  SetHeader(headers_, name, value, overwrite);
}

// Changes four fields under a single lock, so another thread cannot see the new URL with the old
// method. Referrer, flags and first party keep their values.
void RequestImpl::Set(const CefString& url,
                      const CefString& method,
                      CefRefPtr<CefPostData> postData,
                      const HeaderMap& headerMap) {
  std::lock_guard<std::mutex> lock(mutex_);
  url_ = url.ToString();
  method_ = method.ToString();
  post_data_ = postData;
  headers_ = headerMap;
}

int RequestImpl::GetFlags() {
  return flags_;
}

void RequestImpl::SetFlags(int flags) {
  flags_ = flags;
}

CefString RequestImpl::GetFirstPartyForCookies() {
  std::lock_guard<std::mutex> lock(mutex_);
  return first_party_;
}

void RequestImpl::SetFirstPartyForCookies(const CefString& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  first_party_ = url.ToString();
}

CefRequest::ResourceType RequestImpl::GetResourceType() {
  return resource_type_;
}

CefRequest::TransitionType RequestImpl::GetTransitionType() {
  return transition_type_;
}

// Needs no lock: the number is fixed in the constructor and no method changes it.
uint64_t RequestImpl::GetIdentifier() {
  return identifier_;
}

bool ResponseImpl::IsReadOnly() {
  return false;
}

cef_errorcode_t ResponseImpl::GetError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

// Leaves the status alone. ResourceJob looks at the error first, so a response with an error fails
// even if its status is 200.
void ResponseImpl::SetError(cef_errorcode_t error) {
  std::lock_guard<std::mutex> lock(mutex_);
  error_ = error;
}

int ResponseImpl::GetStatus() {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

// Leaves the status text alone: after SetStatusText("OK"), SetStatus(404) still reports "OK".
void ResponseImpl::SetStatus(int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = status;
}

CefString ResponseImpl::GetStatusText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_text_;
}

void ResponseImpl::SetStatusText(const CefString& statusText) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_text_ = statusText.ToString();
}

CefString ResponseImpl::GetMimeType() {
  std::lock_guard<std::mutex> lock(mutex_);
  return mime_type_;
}

// Independent of the headers: setting "text/css" here adds no Content-Type header, and setting
// that header does not change this value.
void ResponseImpl::SetMimeType(const CefString& mimeType) {
  std::lock_guard<std::mutex> lock(mutex_);
  mime_type_ = mimeType.ToString();
}

CefString ResponseImpl::GetCharset() {
  std::lock_guard<std::mutex> lock(mutex_);
  return charset_;
}

void ResponseImpl::SetCharset(const CefString& charset) {
  std::lock_guard<std::mutex> lock(mutex_);
  charset_ = charset.ToString();
}

CefString ResponseImpl::GetHeaderByName(const CefString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindHeader(headers_, name);
}

void ResponseImpl::SetHeaderByName(const CefString& name,
                                   const CefString& value,
                                   bool overwrite) {
  std::lock_guard<std::mutex> lock(mutex_);
  SetHeader(headers_, name, value, overwrite);
}

void ResponseImpl::GetHeaderMap(HeaderMap& headerMap) {
  std::lock_guard<std::mutex> lock(mutex_);
  headerMap = headers_;
}

void ResponseImpl::SetHeaderMap(const HeaderMap& headerMap) {
  std::lock_guard<std::mutex> lock(mutex_);
  headers_ = headerMap;
}

CefString ResponseImpl::GetURL() {
  std::lock_guard<std::mutex> lock(mutex_);
  return url_;
}

void ResponseImpl::SetURL(const CefString& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  url_ = url.ToString();
}

bool RequestContextImpl::IsSame(CefRefPtr<CefRequestContext> other) {
  // Compares object identity, so a null argument gives false.
  return other.get() == this;
}

bool RequestContextImpl::IsGlobal() {
  return true;
}

CefString RequestContextImpl::GetCachePath() {
  return CefString();
}

}  // namespace cefcompat

// static
CefRefPtr<CefRequest> CefRequest::Create() {
  // The new object starts with no references; the returned CefRefPtr takes the first one.
  return new cefcompat::RequestImpl();
}

// static
CefRefPtr<CefResponse> CefResponse::Create() {
  return new cefcompat::ResponseImpl();
}

// static
CefRefPtr<CefPostData> CefPostData::Create() {
  return nullptr;
}

// static
CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() {
  // Built on the first call, and C++ makes that safe when threads race. The static reference keeps
  // the object alive between callers, so each call returns the same pointer, which IsSame depends
  // on.
  static CefRefPtr<CefRequestContext> context =
      new cefcompat::RequestContextImpl();
  return context;
}
