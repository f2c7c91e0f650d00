// The media range fetcher against handlers registered for a scheme: what a
// web process's range request gets back.

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "include/cef_scheme.h"
#include "src/browser/media_range_fetcher.h"
#include "src/common/logging_impl.h"

namespace {

using cefcompat::MediaRange;

constexpr int64_t kSize = 3 << 20;  // byte i of a resource is i % 251

char ByteAt(int64_t i) {
  return static_cast<char>(i % 251);
}

// Serves "media-test://host/ok" of kSize bytes; "missing" answers 404.
// Honours "bytes=a-b" unless made to ignore ranges; ReadResponse gives
// |piece| bytes at a time, all at once.
class PieceHandler : public CefResourceHandler {
 public:
  PieceHandler(bool honour_range, int piece)
      : honour_range_(honour_range), piece_(piece) {}

  bool ProcessRequest(CefRefPtr<CefRequest> request,
                      CefRefPtr<CefCallback> callback) override {
    std::string url = request->GetURL();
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
    bytes_read = static_cast<int>(n);
    return true;
  }

  void Cancel() override {}

 private:
  const bool honour_range_;
  const int piece_;
  bool missing_ = false;
  int64_t first_ = 0;
  int64_t end_ = kSize;
  int64_t position_ = 0;
  IMPLEMENT_REFCOUNTING(PieceHandler);
};

class PieceFactory : public CefSchemeHandlerFactory {
 public:
  PieceFactory(bool honour_range, int piece)
      : honour_range_(honour_range), piece_(piece) {}
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name,
                                       CefRefPtr<CefRequest> request) override {
    return new PieceHandler(honour_range_, piece_);
  }

 private:
  const bool honour_range_;
  const int piece_;
  IMPLEMENT_REFCOUNTING(PieceFactory);
};

class MediaRangeFetcherTest : public testing::Test {
 protected:
  void SetUp() override { cefcompat::SetTaskPostingEnabled(true); }
  void TearDown() override {
    CefClearSchemeHandlerFactories();
    cefcompat::SetTaskPostingEnabled(false);
  }

  static void Serve(bool honour_range, int piece) {
    ASSERT_TRUE(CefRegisterSchemeHandlerFactory(
        "media-test", "host", new PieceFactory(honour_range, piece)));
  }

  static MediaRange Fetch(const std::string& url,
                          int64_t offset,
                          int64_t length) {
    bool done = false;
    MediaRange result;
    cefcompat::FetchMediaRange(url, offset, length, [&](MediaRange range) {
      result = std::move(range);
      done = true;
    });
    while (!done) {
      g_main_context_iteration(nullptr, TRUE);
    }
    return result;
  }

  static std::string Bytes(int64_t first, int64_t count) {
    std::string bytes;
    for (int64_t i = first; i < first + count; ++i) {
      bytes += ByteAt(i);
    }
    return bytes;
  }
};

TEST_F(MediaRangeFetcherTest, LongRangeReadInTinyPiecesArrivesWhole) {
  // Two million reads that each complete at once.
  Serve(true, 1);
  MediaRange range = Fetch("media-test://host/ok", 5, 2 << 20);
  EXPECT_EQ(206, range.status);
  EXPECT_EQ(kSize, range.total);
  EXPECT_EQ(Bytes(5, 2 << 20),
            std::string(range.data.begin(), range.data.end()));
}

TEST_F(MediaRangeFetcherTest, HandlerThatIgnoresRangesAnswersFromItsStart) {
  Serve(false, 65536);
  MediaRange range = Fetch("MEDIA-TEST://host/ok", 1000, 300000);
  EXPECT_EQ(200, range.status);
  EXPECT_EQ(kSize, range.total);
  EXPECT_EQ(Bytes(1000, 300000),
            std::string(range.data.begin(), range.data.end()));
}

TEST_F(MediaRangeFetcherTest, RangeRunningPastTheEndStopsThere) {
  Serve(true, 65536);
  MediaRange range = Fetch("media-test://host/ok", kSize - 10, 100);
  EXPECT_EQ(206, range.status);
  EXPECT_EQ(Bytes(kSize - 10, 10),
            std::string(range.data.begin(), range.data.end()));
}

TEST_F(MediaRangeFetcherTest, StatusOtherThanOkComesBackWithoutBytes) {
  Serve(true, 65536);
  MediaRange range = Fetch("media-test://host/missing", 0, 100);
  EXPECT_EQ(404, range.status);
  EXPECT_TRUE(range.data.empty());
}

TEST_F(MediaRangeFetcherTest, RequestsWithoutHandlerOrSoundRangeFail) {
  Serve(true, 65536);
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  struct {
    const char* url;
    int64_t offset;
    int64_t length;
  } cases[] = {
      {"other://host/ok", 0, 100},            // no factory for the scheme
      {"media-test://elsewhere/ok", 0, 100},  // nor for the host
      {"media-test://host/ok", -1, 100},      // before the start
      {"media-test://host/ok", 0, 0},         // nothing asked
      {"media-test://host/ok", 10, kMax},     // last byte past any number
  };
  for (const auto& c : cases) {
    MediaRange range = Fetch(c.url, c.offset, c.length);
    EXPECT_EQ(-1, range.status) << c.url << " " << c.offset << " " << c.length;
    EXPECT_TRUE(range.data.empty());
  }
}

}  // namespace
