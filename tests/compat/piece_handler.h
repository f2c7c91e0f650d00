// A scheme handler for the media-range tests: a resource whose byte i is
// i % 251, served whole or by range.
#ifndef TESTS_COMPAT_PIECE_HANDLER_H_
#define TESTS_COMPAT_PIECE_HANDLER_H_

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "include/cef_scheme.h"

namespace piece_handler {

constexpr int64_t kSize = 6 << 20;  // byte i of a resource is i % 251

// Bytes all handlers have given so far (handlers run on the IO thread).
inline std::atomic<int64_t> g_bytes_served{0};

inline char ByteAt(int64_t i) {
  return static_cast<char>(i % 251);
}

// Serves a resource of kSize bytes at any URL; a URL with "missing" in it
// answers 404. Honours "bytes=a-b" unless made to ignore ranges; ReadResponse
// gives |piece| bytes at a time, all at once. |on_request|, if set, sees
// each URL first.
class PieceHandler : public CefResourceHandler {
 public:
  PieceHandler(bool honour_range,
               int piece,
               std::function<void(const std::string&)> on_request)
      : honour_range_(honour_range), piece_(piece), on_request_(on_request) {}

  bool ProcessRequest(CefRefPtr<CefRequest> request,
                      CefRefPtr<CefCallback> callback) override {
    std::string url = request->GetURL();
    if (on_request_) {
      on_request_(url);
    }
    missing_ = url.find("missing") != std::string::npos;
    std::string range = request->GetHeaderByName("Range");
    if (honour_range_ && range.compare(0, 6, "bytes=") == 0) {
      first_ = std::strtoll(range.c_str() + 6, nullptr, 10);
      int64_t last =
          std::strtoll(range.c_str() + range.find('-') + 1, nullptr, 10);
      end_ = std::min(last + 1, kSize);
    }
    callback->Continue();
    return true;
  }

  void GetResponseHeaders(CefRefPtr<CefResponse> response,
                          int64_t& response_length,
                          CefString& redirectUrl) override {
    if (missing_) {
      response->SetStatus(404);
      end_ = 0;
      response_length = 0;
      return;
    }
    if (end_ < kSize || first_ > 0) {
      response->SetStatus(206);
      response->SetHeaderByName("Content-Range",
                                "bytes " + std::to_string(first_) + "-" +
                                    std::to_string(end_ - 1) + "/" +
                                    std::to_string(kSize),
                                true);
    } else {
      response->SetStatus(200);
    }
    response_length = end_ - first_;
  }

  bool Skip(int64_t bytes_to_skip,
            int64_t& bytes_skipped,
            CefRefPtr<CefResourceSkipCallback> callback) override {
    position_ += bytes_to_skip;
    bytes_skipped = bytes_to_skip;
    return true;
  }

  bool ReadResponse(void* data_out,
                    int bytes_to_read,
                    int& bytes_read,
                    CefRefPtr<CefCallback> callback) override {
    int64_t n = std::min<int64_t>({end_ - position_, bytes_to_read, piece_});
    bytes_read = 0;
    if (n <= 0) {
      return false;
    }
    char* out = static_cast<char*>(data_out);
    for (int64_t i = 0; i < n; ++i) {
      out[i] = ByteAt(position_ + i);
    }
    position_ += n;
    g_bytes_served += n;
    bytes_read = static_cast<int>(n);
    return true;
  }

  void Cancel() override {}

 private:
  const bool honour_range_;
  const int piece_;
  const std::function<void(const std::string&)> on_request_;
  bool missing_ = false;
  int64_t first_ = 0;
  int64_t end_ = kSize;
  int64_t position_ = 0;
  IMPLEMENT_REFCOUNTING(PieceHandler);
};

class PieceFactory : public CefSchemeHandlerFactory {
 public:
  PieceFactory(bool honour_range,
               int piece,
               std::function<void(const std::string&)> on_request = nullptr)
      : honour_range_(honour_range), piece_(piece), on_request_(on_request) {}
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name,
                                       CefRefPtr<CefRequest> request) override {
    return new PieceHandler(honour_range_, piece_, on_request_);
  }

 private:
  const bool honour_range_;
  const int piece_;
  const std::function<void(const std::string&)> on_request_;
  IMPLEMENT_REFCOUNTING(PieceFactory);
};

}  // namespace piece_handler

#endif  // TESTS_COMPAT_PIECE_HANDLER_H_
