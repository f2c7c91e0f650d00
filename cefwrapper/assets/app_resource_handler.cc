#include "cefwrapper/assets/app_resource_handler.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "cefwrapper/assets/mime_types.h"
#include "cefwrapper/assets/resource_util.h"
#include "cefwrapper/confined_path.h"
#include "cefwrapper/wrapper_app.h"
#include "include/cef_parser.h"
#include "include/wrapper/cef_helpers.h"

namespace {

const char kNotFoundPrefix[] =
    "<h1>404 Not Found</h1><p>The following file path was not found: ";
const char kRangeErrorBody[] =
    "<h1>416 Range Not Satisfiable</h1><p>An invalid range request was "
    "made.</p>";

std::string EscapeHtml(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The file path of the URL text after the base URL.
std::string DecodePath(const std::string& text) {
  return CefURIDecode(text, true, UU_SPACES).ToString();
}

// One pread at |position|, retried when a signal interrupts it.
uint64_t ReadFileAt(int fd, void* data_out, uint64_t size, uint64_t position) {
  if (fd < 0) {
    return 0;
  }
  ssize_t n;
  do {
    n = pread(fd, data_out, size, static_cast<off_t>(position));
  } while (n < 0 && errno == EINTR);
  return n > 0 ? static_cast<uint64_t>(n) : 0;
}

}  // namespace

AppResourceHandler::AppResourceHandler(CefRefPtr<WrapperApp> app) : app_(app) {}

AppResourceHandler::~AppResourceHandler() {
  if (www_file_) {
    fclose(www_file_);
  }
}

bool AppResourceHandler::ProcessRequest(CefRefPtr<CefRequest> request,
                                        CefRefPtr<CefCallback> callback) {
  CEF_REQUIRE_IO_THREAD();
  DecideResponse(request->GetURL().ToString(),
                 TrimWhitespace(request->GetHeaderByName("Range").ToString()));
  callback->Continue();
  return true;
}

void AppResourceHandler::DecideResponse(const std::string& url,
                                        const std::string& range) {
  const std::string& base_url = app_->base_url();
  if (url.compare(0, base_url.size(), base_url) != 0) {
    SetNotFoundPage(url);
    return;
  }
  const std::string rest = url.substr(base_url.size());
  std::string path = DecodePath(rest);
  if (!IsConfinedPath(path)) {
    SetNotFoundPage(path);
    return;
  }

  int64_t www_size = -1;
  if (!FindFile(path, &www_size)) {
    // Routers put a fragment after the page ("index.html#/level/2") and
    // cache-busting adds a query ("main.js?v=3"). The literal name is looked
    // up first, so a file whose name holds "?" or "#" still wins.
    const size_t cut = rest.find_first_of("?#");
    const std::string plain = cut == std::string::npos
                                  ? std::string()
                                  : DecodePath(rest.substr(0, cut));
    if (plain.empty() || !IsConfinedPath(plain) ||
        !FindFile(plain, &www_size)) {
      SetNotFoundPage(path);
      return;
    }
    path = plain;
  }

  if (!entry_.found) {
    const std::string full = app_->www_dir() + path;
    total_size_ = length_ = static_cast<uint64_t>(www_size);
    source_ = Source::WwwFile;
    www_file_ = fopen(full.c_str(), "rbe");
    if (!www_file_) {
      // Also when the process has no descriptor left: answered at once, so
      // the page sees the failure instead of waiting.
      SetServerErrorPage(errno);
      return;
    }
  } else {
    total_size_ = length_ = entry_.size;
    source_ = Source::BundleEntry;
  }

  mime_type_ = GetMimeType(path);
  if (range.empty()) {
    status_code_ = 200;
    status_text_ = "OK";
    return;
  }
  const ByteRange r = ParseRange(range, total_size_);
  if (!r.valid) {
    // A file opened above stays open, unread, until the handler goes.
    SetRangeErrorPage();
    return;
  }
  length_ = r.last - r.first + 1;
  range_start_ = r.first;
  content_range_ = "bytes " + std::to_string(r.first) + "-" +
                   std::to_string(r.last) + "/" + std::to_string(total_size_);
  status_code_ = 206;
  status_text_ = "Partial Content";
}

bool AppResourceHandler::FindFile(const std::string& path, int64_t* www_size) {
  entry_ = app_->asset_bundle().Find(path);
  if (entry_.found) {
    return true;
  }
  *www_size = GetFileSize(app_->www_dir() + path);
  return *www_size >= 0;
}

void AppResourceHandler::SetNotFoundPage(const std::string& what) {
  // The path comes from the URL: escaped, so that a crafted link cannot put
  // markup or script into a page of the app's own origin.
  SetPage(404, "Not Found", kNotFoundPrefix + EscapeHtml(what));
}

void AppResourceHandler::SetServerErrorPage(int error_number) {
  SetPage(500, "Internal Server Error",
          "<h1>500 Internal Server Error</h1><p>Sorry, something went wrong. "
          "(errno: " +
              std::to_string(error_number) + ")</p>");
}

void AppResourceHandler::SetRangeErrorPage() {
  SetPage(416, "Range Not Satisfiable", kRangeErrorBody);
}

void AppResourceHandler::SetPage(int status_code,
                                 const std::string& status_text,
                                 const std::string& body) {
  source_ = Source::Page;
  body_ = body;
  total_size_ = length_ = body_.size();
  range_start_ = 0;
  content_range_.clear();
  mime_type_ = "text/html";
  status_code_ = status_code;
  status_text_ = status_text;
}

void AppResourceHandler::GetResponseHeaders(CefRefPtr<CefResponse> response,
                                            int64_t& response_length,
                                            CefString& redirectUrl) {
  CEF_REQUIRE_IO_THREAD();
  response->SetMimeType(mime_type_);
  if (IsTextMimeType(mime_type_)) {
    response->SetCharset("utf-8");
  }
  response->SetStatus(status_code_);
  response->SetStatusText(status_text_);
  response->SetHeaderByName("Cache-Control", "no-store", true);
  response->SetHeaderByName("Accept-Ranges", "bytes", true);
  if (!content_range_.empty()) {
    response->SetHeaderByName("Content-Range", content_range_, true);
  }
  if (app_->cross_origin_isolated()) {
    // On every answer, error pages too: a document without them would end
    // the isolation of the window or frame that shows it.
    response->SetHeaderByName("Cross-Origin-Opener-Policy", "same-origin",
                              true);
    response->SetHeaderByName("Cross-Origin-Embedder-Policy", "require-corp",
                              true);
    response->SetHeaderByName("Cross-Origin-Resource-Policy", "same-origin",
                              true);
  }
  response_length = static_cast<int64_t>(length_);
}

bool AppResourceHandler::Skip(int64_t bytes_to_skip,
                              int64_t& bytes_skipped,
                              CefRefPtr<CefResourceSkipCallback> callback) {
  // No thread to check: CEF calls Skip in sequence on no dedicated thread.
  const uint64_t skip = bytes_to_skip > 0 ? bytes_to_skip : 0;
  read_position_ += skip;
  bytes_skipped = static_cast<int64_t>(skip);
  return true;
}

bool AppResourceHandler::ReadResponse(void* data_out,
                                      int bytes_to_read,
                                      int& bytes_read,
                                      CefRefPtr<CefCallback> callback) {
  CEF_REQUIRE_IO_THREAD();
  bytes_read = 0;
  const uint64_t end = range_start_ + length_;
  if (read_position_ >= end || bytes_to_read <= 0) {
    return false;
  }
  const uint64_t wanted = std::min<uint64_t>(
      end - read_position_, static_cast<uint64_t>(bytes_to_read));
  const uint64_t n = ReadAt(data_out, wanted, read_position_);
  // Nothing came although the response isn't complete (the file shrank, an
  // I/O error, a folder): end the response rather than leave CEF waiting.
  if (n == 0) {
    return false;
  }
  read_position_ += n;
  bytes_read = static_cast<int>(n);
  return true;
}

uint64_t AppResourceHandler::ReadAt(void* data_out,
                                    uint64_t size,
                                    uint64_t position) {
  switch (source_) {
    case Source::Page:
      if (position >= body_.size()) {
        return 0;
      }
      size = std::min<uint64_t>(size, body_.size() - position);
      memcpy(data_out, body_.data() + position, size);
      return size;
    case Source::WwwFile:
      return ReadFileAt(fileno(www_file_), data_out, size, position);
    case Source::BundleEntry:
      try {
        const AssetBundle& bundle = app_->asset_bundle();
        FILE* file = bundle.GetFile();
        if (!file) {
          return 0;
        }
        return ReadFileAt(fileno(file), data_out, size,
                          bundle.GetDataOffset(entry_.offset) + position);
      } catch (const std::exception&) {
        return 0;
      }
    case Source::None:
      break;
  }
  return 0;
}

void AppResourceHandler::Cancel() {
  CEF_REQUIRE_IO_THREAD();
}
