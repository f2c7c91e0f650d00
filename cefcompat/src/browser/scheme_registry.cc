// Scheme handler factories and their schemes in WebKit; see
// scheme_registry.h.

#include "src/browser/scheme_registry.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "include/base/cef_bind.h"
#include "src/browser/browser_globals.h"
#include "src/browser/scheme_request.h"
#include "src/browser/ui_idle_queue.h"

namespace cefcompat {

namespace {

using FactoryMap = std::map<std::pair<std::string, std::string>,
                            CefRefPtr<CefSchemeHandlerFactory>>;

// Changed on the UI thread, looked up on the UI and IO threads (media
// ranges are fetched on the IO thread): only under this lock.
std::mutex& FactoriesLock() {
  static std::mutex lock;
  return lock;
}

// Factories by (scheme, domain); with FactoriesLock() held.
FactoryMap& Factories() {
  static FactoryMap factories;
  return factories;
}

// The schemes already registered with the web context; UI thread.
std::set<std::string>& RegisteredSchemes() {
  static std::set<std::string> schemes;
  return schemes;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    c = g_ascii_tolower(c);
  }
  return s;
}

std::string HostOf(const char* uri) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  std::string host;
  if (parsed) {
    host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    g_uri_unref(parsed);
  }
  return Lower(host);
}

// Answers a request WebKit handed over and drops the queue's reference.
void TakeUp(WebKitURISchemeRequest* request) {
  AnswerSchemeRequest(
      request,
      FindSchemeHandlerFactory(webkit_uri_scheme_request_get_scheme(request),
                               webkit_uri_scheme_request_get_uri(request)));
  g_object_unref(request);
}

// WebKit's callback for every request of a registered scheme. A page may
// ask for hundreds of files at once, and WebKit calls this for all of them
// in one go: they are taken up a few at a time, below GTK's redraw.
void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
  g_object_ref(request);
  if (!SchemeRequestQueue().Post(base::BindOnce(&TakeUp, request))) {
    TakeUp(request);  // no tasks once shut down: at once, as WebKit asks
  }
}

void RegisterWithWebKit(WebKitWebContext* context,
                        const std::string& scheme,
                        int options) {
  if (!RegisteredSchemes().insert(scheme).second) {
    return;
  }
  webkit_web_context_register_uri_scheme(context, scheme.c_str(),
                                         OnSchemeRequest, nullptr, nullptr);
  WebKitSecurityManager* security =
      webkit_web_context_get_security_manager(context);
  // CEF_SCHEME_OPTION_LOCAL has no counterpart on purpose: a local scheme
  // loses fetch, XHR and workers in WebKit.
  if (options & CEF_SCHEME_OPTION_SECURE) {
    webkit_security_manager_register_uri_scheme_as_secure(security,
                                                          scheme.c_str());
  }
  if (options & CEF_SCHEME_OPTION_CORS_ENABLED) {
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                                scheme.c_str());
  }
  if (options & CEF_SCHEME_OPTION_DISPLAY_ISOLATED) {
    webkit_security_manager_register_uri_scheme_as_display_isolated(
        security, scheme.c_str());
  }
}

}  // namespace

void InstallSchemeHandlers(WebKitWebContext* context) {
  for (const SchemeInfo& s : Globals().schemes) {
    RegisterWithWebKit(context, s.name, s.options);
  }
  std::vector<std::string> schemes;
  {
    std::lock_guard<std::mutex> hold(FactoriesLock());
    for (const auto& f : Factories()) {
      schemes.push_back(f.first.first);
    }
  }
  for (const std::string& scheme : schemes) {
    RegisterWithWebKit(context, scheme, CEF_SCHEME_OPTION_NONE);
  }
}

CefRefPtr<CefSchemeHandlerFactory> FindSchemeHandlerFactory(
    const std::string& scheme,
    const char* url) {
  std::string lower_scheme = Lower(scheme);
  std::string host = HostOf(url);
  std::lock_guard<std::mutex> hold(FactoriesLock());
  auto& factories = Factories();
  auto it = factories.find({lower_scheme, host});
  if (it == factories.end()) {
    it = factories.find({lower_scheme, std::string()});
  }
  return it == factories.end() ? nullptr : it->second;
}

std::vector<std::string> CustomSchemesIn(
    const std::string& list,
    const std::vector<SchemeInfo>& custom_schemes) {
  std::vector<std::string> found;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) {
      end = list.size();
    }
    const std::string name = Lower(list.substr(start, end - start));
    start = end + 1;
    const bool custom = std::any_of(
        custom_schemes.begin(), custom_schemes.end(),
        [&name](const SchemeInfo& s) { return Lower(s.name) == name; });
    if (custom && std::find(found.begin(), found.end(), name) == found.end()) {
      found.push_back(name);
    }
  }
  return found;
}

}  // namespace cefcompat

bool CefRegisterSchemeHandlerFactory(
    const CefString& scheme_name,
    const CefString& domain_name,
    CefRefPtr<CefSchemeHandlerFactory> factory) {
  std::string scheme = cefcompat::Lower(scheme_name);
  if (scheme.empty()) {
    return false;
  }
  auto key = std::make_pair(scheme, cefcompat::Lower(domain_name));
  {
    std::lock_guard<std::mutex> hold(cefcompat::FactoriesLock());
    if (!factory) {
      cefcompat::Factories().erase(key);
      return true;
    }
    cefcompat::Factories()[key] = factory;
  }
  if (cefcompat::Globals().web_context) {
    cefcompat::RegisterWithWebKit(cefcompat::Globals().web_context, scheme,
                                  CEF_SCHEME_OPTION_NONE);
  }
  return true;
}

bool CefClearSchemeHandlerFactories() {
  // Released outside the lock: a factory's destructor may look up others.
  cefcompat::FactoryMap gone;
  {
    std::lock_guard<std::mutex> hold(cefcompat::FactoriesLock());
    gone.swap(cefcompat::Factories());
  }
  return true;
}
