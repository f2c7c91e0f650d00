#ifndef CEFWRAPPER_ASSETS_APP_RESOURCE_HANDLER_H_
#define CEFWRAPPER_ASSETS_APP_RESOURCE_HANDLER_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "cefwrapper/assets/asset_bundle.h"
#include "include/cef_resource_handler.h"

class WrapperApp;

// Answers one app://localhost/ request: the file from the asset bundle if its
// directory has it, otherwise from www/, whole or as a single byte range; or
// a small HTML page for 404, 416 and 500. Sizes and positions are 64-bit.
// With package.json's "cross-origin-isolated", every answer carries
// Cross-Origin-Opener-, -Embedder- and -Resource-Policy headers.
//
// Threading: CEF calls one method at a time (on its IO thread). Every piece
// is read at an explicit position, so requests that share the bundle's file
// may run on different threads.
class AppResourceHandler : public CefResourceHandler {
 public:
  enum class Source { None, Page, WwwFile, BundleEntry };

  explicit AppResourceHandler(CefRefPtr<WrapperApp> app);
  ~AppResourceHandler() override;

  // CefResourceHandler methods:
  bool ProcessRequest(CefRefPtr<CefRequest> request,
                      CefRefPtr<CefCallback> callback) override;
  void GetResponseHeaders(CefRefPtr<CefResponse> response,
                          int64_t& response_length,
                          CefString& redirectUrl) override;
  bool Skip(int64_t bytes_to_skip,
            int64_t& bytes_skipped,
            CefRefPtr<CefResourceSkipCallback> callback) override;
  bool ReadResponse(void* data_out,
                    int bytes_to_read,
                    int& bytes_read,
                    CefRefPtr<CefCallback> callback) override;
  void Cancel() override;

 private:
  // Decides status, headers and source for |url| and its "Range" value.
  void DecideResponse(const std::string& url, const std::string& range);
  // Looks |path| up in the bundle (filling entry_), then under www/ (its
  // size in |www_size|); false when neither has it.
  bool FindFile(const std::string& path, int64_t* www_size);
  void SetNotFoundPage(const std::string& what);
  void SetServerErrorPage(int error_number);
  void SetRangeErrorPage();
  void SetPage(int status_code,
               const std::string& status_text,
               const std::string& body);
  // Reads up to |size| bytes at |position| of the chosen source; the number
  // read, 0 at the end or on error.
  uint64_t ReadAt(void* data_out, uint64_t size, uint64_t position);

  CefRefPtr<WrapperApp> app_;
  int status_code_ = 0;
  std::string status_text_;
  Source source_ = Source::None;
  EntryInfo entry_;
  std::string body_;
  FILE* www_file_ = nullptr;  // owned; closed by the destructor
  uint64_t total_size_ = 0;
  uint64_t length_ = 0;
  std::string content_range_;
  std::string mime_type_;
  uint64_t range_start_ = 0;
  uint64_t read_position_ = 0;

  IMPLEMENT_REFCOUNTING(AppResourceHandler);
};

#endif  // CEFWRAPPER_ASSETS_APP_RESOURCE_HANDLER_H_
