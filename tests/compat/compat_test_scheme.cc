// The test program's test://app/ scheme: test pages from memory, files from
// the folders named on the command line, in every way a handler may answer.

#include "tests/compat/compat_test_scheme.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "tests/compat/compat_test_pages.h"

namespace {

bool ReadFile(const std::string& path, std::string* body) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    return false;
  }
  char buf[65536];
  size_t n;
  // Cleared only once the file is open, so after a failed open Decide can go on to the test pages
  // with the body as it was.
  body->clear();
  while ((n = std::fread(buf, 1, sizeof(buf), file)) > 0) {
    body->append(buf, n);
  }
  std::fclose(file);
  return true;
}

// Serves one resource, honouring a single "bytes=a-b" range (unless
// --media-ranges says otherwise). "slow.bin" answers through callbacks run
// on another thread. Resources under "current/" are served through CEF's
// current entry points (Open, Read) instead of the older ones the program
// uses (ProcessRequest, ReadResponse), with every Open, Skip and Read
// answered later from another thread.
class TestResourceHandler : public CefResourceHandler {
 public:
  TestResourceHandler(const TestSchemeSources& sources,
                      bool current_entry_points)
      : sources_(sources), current_(current_entry_points) {}

  bool Open(CefRefPtr<CefRequest> request,
            bool& handle_request,
            CefRefPtr<CefCallback> callback) override {
    if (!current_) {
      // The base class declines, which leads CEF on to ProcessRequest.
      return CefResourceHandler::Open(request, handle_request, callback);
    }
    Decide(request);
    // With a true return this means that the answer comes later, through the callback.
    handle_request = false;
    PostContinue(callback, 0);
    return true;
  }

  bool ProcessRequest(CefRefPtr<CefRequest> request,
                      CefRefPtr<CefCallback> callback) override {
    if (current_) {
      return false;  // Open must have been asked first
    }
    Decide(request);
    if (slow_) {
      PostContinue(callback, 50);
    } else {
      callback->Continue();
    }
    return true;
  }

  void Decide(CefRefPtr<CefRequest> request) {
    std::string url = request->GetURL();
    std::string path = url.substr(std::string("test://app/").size());
    if (current_) {
      path = path.substr(std::string("current/").size());
    }
    slow_ = path == "slow.bin";
    if (path.compare(0, 6, "files/") == 0 && OpenServedFile(path.substr(6))) {
      // body_ stays empty; reads come from file_.
    } else if (path.compare(0, 6, "media/") == 0 &&
               ReadMediaFile(path.substr(6))) {
      mime_ = "video/ogg";
      // Compares seven characters, so "ignored-noskip" matches as well and also turns ranges off.
      ignore_range_ = sources_.media_ranges.compare(0, 7, "ignored") == 0;
      no_skip_ = sources_.media_ranges == "ignored-noskip";
    } else if (!FindTestResource(path, &body_, &mime_)) {
      status_ = 404;
      body_ = "not found: " + path;
      mime_ = "text/plain";
    }
    size_t total = file_ ? file_size_ : body_.size();
    // One past the last byte to serve; a range moves it down.
    end_ = total;
    std::string range = request->GetHeaderByName("Range");
    // The 404 text is sent whole, whatever the Range header says.
    if (status_ == 200 && !ignore_range_ &&
        range.compare(0, 6, "bytes=") == 0) {
      size_t first = std::strtoul(range.c_str() + 6, nullptr, 10);
      size_t dash = range.find('-');
      size_t last = std::strtoul(range.c_str() + dash + 1, nullptr, 10);
      // For a body of 1000 bytes, "bytes=100-199" gives status 206, end_ 200 and "bytes
      // 100-199/1000". With a last byte of 1000 or more, the answer stays 200 with the whole body.
      // position_ is left at 0 here; Skip brings it to the first byte.
      if (first <= last && last < total) {
        status_ = 206;
        content_range_ = "bytes " + std::to_string(first) + "-" +
                         std::to_string(last) + "/" + std::to_string(total);
        end_ = last + 1;
      }
    }
  }

  void GetResponseHeaders(CefRefPtr<CefResponse> response,
                          int64_t& response_length,
                          CefString& redirectUrl) override {
    response->SetMimeType(mime_);
    if (mime_ == "text/html") {
      response->SetCharset("utf-8");
    }
    response->SetStatus(status_);
    response->SetStatusText(status_ == 404 ? "Not Found" : "OK");
    // Keeps responses out of the HTTP cache, so that repeated requests reach a handler again.
    response->SetHeaderByName("Cache-Control", "no-store", true);
    if (!content_range_.empty()) {
      response->SetHeaderByName("Content-Range", content_range_, true);
    }
    size_t start = status_ == 206 ? end_ - (end_ - RangeStart()) : 0;
    // In the example of Decide this is 200 - 100 = 100 bytes; without a range, start is 0 and the
    // whole body counts.
    response_length = static_cast<int64_t>(end_ - start);
  }

  bool Skip(int64_t bytes_to_skip,
            int64_t& bytes_skipped,
            CefRefPtr<CefResourceSkipCallback> callback) override {
    if (no_skip_) {
      // The base class's answer stands in for a handler that has no Skip.
      return CefResourceHandler::Skip(bytes_to_skip, bytes_skipped, callback);
    }
    if (current_) {
      // Zero with a true return announces a later answer, which carries the real count.
      bytes_skipped = 0;
      CefPostTask(
          TID_FILE_USER_VISIBLE,
          base::BindOnce(
              [](CefRefPtr<TestResourceHandler> handler, int64_t n,
                 CefRefPtr<CefResourceSkipCallback> c) {
                // Moved before Continue, so that a read that follows starts at the right byte.
                handler->position_ += static_cast<size_t>(n);
                c->Continue(n);
              },
              CefRefPtr<TestResourceHandler>(this), bytes_to_skip, callback));
      return true;
    }
    position_ += static_cast<size_t>(bytes_to_skip);
    bytes_skipped = bytes_to_skip;
    return true;
  }

  bool Read(void* data_out,
            int bytes_to_read,
            int& bytes_read,
            CefRefPtr<CefResourceReadCallback> callback) override {
    if (!current_) {
      return CefResourceHandler::Read(data_out, bytes_to_read, bytes_read,
                                      callback);
    }
    // Zero bytes mean the end with a false return, and a later answer with a true one.
    bytes_read = 0;
    if (position_ >= end_) {
      return false;
    }
    // Never reads past end_, so a range stops at its last byte even though body_ holds more.
    size_t n = std::min(end_ - position_, static_cast<size_t>(bytes_to_read));
    // |data_out| stays valid until the callback runs.
    CefPostTask(
        TID_FILE_USER_VISIBLE,
        base::BindOnce(
            [](CefRefPtr<TestResourceHandler> handler, void* out, size_t n,
               CefRefPtr<CefResourceReadCallback> c) {
              memcpy(out, handler->body_.data() + handler->position_, n);
              handler->position_ += n;
              c->Continue(static_cast<int>(n));
            },
            CefRefPtr<TestResourceHandler>(this), data_out, n, callback));
    return true;
  }

  // Copies the next piece at once, except for slow.bin, where each piece takes two calls: the
  // first returns no bytes and posts Continue, the second delivers and resets delayed_ for the
  // next piece. The end is tested first, so no wait follows the last piece.
  bool ReadResponse(void* data_out,
                    int bytes_to_read,
                    int& bytes_read,
                    CefRefPtr<CefCallback> callback) override {
    bytes_read = 0;
    if (current_ || position_ >= end_) {
      return false;
    }
    if (slow_ && !delayed_) {
      // Every other piece comes later, from another thread.
      delayed_ = true;
      CefPostTask(
          TID_FILE_USER_VISIBLE,
          base::BindOnce([](CefRefPtr<CefCallback> c) { c->Continue(); },
                         callback));
      return true;
    }
    delayed_ = false;
    size_t n = std::min(end_ - position_, static_cast<size_t>(bytes_to_read));
    if (file_) {
      // Reads at position_ and ignores the stream's own offset, which OpenServedFile leaves at the
      // end of the file.
      n = static_cast<size_t>(
          pread(fileno(file_), data_out, n, static_cast<off_t>(position_)));
      if (static_cast<ssize_t>(n) <= 0) {
        return false;
      }
    } else {
      memcpy(data_out, body_.data() + position_, n);
    }
    // Advances by what was read, which may be less than was asked for.
    position_ += n;
    bytes_read = static_cast<int>(n);
    return true;
  }

  // Nothing to stop: tasks already posted keep their own references and still run.
  void Cancel() override {}

  ~TestResourceHandler() override {
    if (file_) {
      std::fclose(file_);
    }
  }

 private:
  static void PostContinue(CefRefPtr<CefCallback> callback, int64_t delay_ms) {
    CefPostDelayedTask(
        TID_FILE_USER_VISIBLE,
        base::BindOnce([](CefRefPtr<CefCallback> c) { c->Continue(); },
                       callback),
        delay_ms);
  }

  // Opens the file and measures it without loading it. A name with ".." anywhere in it is refused,
  // even "a..b". On false, Decide tries the test pages.
  bool OpenServedFile(const std::string& name) {
    if (sources_.files_dir.empty() || name.find("..") != std::string::npos) {
      return false;
    }
    file_ = std::fopen((sources_.files_dir + "/" + name).c_str(), "rb");
    if (!file_) {
      return false;
    }
    std::fseek(file_, 0, SEEK_END);
    file_size_ = static_cast<size_t>(std::ftell(file_));
    size_t dot = name.rfind('.');
    // The extension starts at the last dot, so "lib.min.js" gives ".js". The match is
    // case-sensitive: ".HTML" is served as application/octet-stream.
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    mime_ = ext == ".html" ? "text/html"
            : ext == ".js" ? "text/javascript"
                           : "application/octet-stream";
    return true;
  }

  // Loads the whole file into body_. Takes plain file names only, so subfolders of the media
  // folder are not reachable.
  bool ReadMediaFile(const std::string& name) {
    return !sources_.media_dir.empty() && name.find('/') == std::string::npos &&
           ReadFile(sources_.media_dir + "/" + name, &body_);
  }

  // Skips the six characters of "bytes " and stops at the dash: "bytes 100-199/1000" gives 100.
  // Meant for status 206, when content_range_ is set.
  size_t RangeStart() const {
    return std::strtoul(content_range_.c_str() + 6, nullptr, 10);
  }

  int status_ = 200;
  std::string body_;
  std::string mime_;
  std::string content_range_;
  size_t end_ = 0;
  // Next byte to send, counted from the start of the whole resource, not of the range.
  size_t position_ = 0;
  bool slow_ = false;
  bool ignore_range_ = false;
  bool no_skip_ = false;
  // A copy, so the handler does not depend on how long the factory lives.
  const TestSchemeSources sources_;
  const bool current_;  // Open and Read instead of ProcessRequest and
                        // ReadResponse; answers from another thread
  bool delayed_ = false;
  FILE* file_ = nullptr;  // owned, closed by the destructor; files/ only
  size_t file_size_ = 0;
  IMPLEMENT_REFCOUNTING(TestResourceHandler);
};

class TestSchemeFactory : public CefSchemeHandlerFactory {
 public:
  explicit TestSchemeFactory(const TestSchemeSources& sources)
      : sources_(sources) {}

  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name,
                                       CefRefPtr<CefRequest> request) override {
    std::string url = request->GetURL();
    // rfind with position 0 tests for a prefix; it is the same prefix that Decide cuts off.
    return new TestResourceHandler(sources_,
                                   url.rfind("test://app/current/", 0) == 0);
  }

 private:
  const TestSchemeSources sources_;
  IMPLEMENT_REFCOUNTING(TestSchemeFactory);
};

}  // namespace

CefRefPtr<CefSchemeHandlerFactory> CreateTestSchemeFactory(
    const TestSchemeSources& sources) {
  return new TestSchemeFactory(sources);
}
