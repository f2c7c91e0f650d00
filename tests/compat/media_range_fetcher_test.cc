// The media range fetcher against handlers registered for a scheme: what a
// web process's range request gets back.

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "include/cef_scheme.h"
#include "src/browser/media_range_fetcher.h"
#include "src/common/logging_impl.h"
#include "src/common/media_channel_wire.h"
#include "tests/compat/piece_handler.h"

namespace {

using cefcompat::MediaRange;

using piece_handler::ByteAt;
using piece_handler::kSize;
using piece_handler::PieceFactory;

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

  // Collects the pieces, asking for each next one from the loop as a
  // channel does once a piece is written. |max_piece| gets the largest.
  static MediaRange Fetch(const std::string& url,
                          int64_t offset,
                          int64_t length,
                          size_t* max_piece = nullptr) {
    bool done = false;
    MediaRange result;
    std::function<void()> more;
    cefcompat::FetchMediaRange(
        url, offset, length,
        [&](const cefcompat::MediaPiece& piece, std::function<void()> next) {
          EXPECT_FALSE(done) << "a piece after the last";
          result.status = piece.status;
          result.total = piece.total;
          result.data.insert(result.data.end(), piece.data,
                             piece.data + piece.size);
          if (max_piece) {
            *max_piece = std::max(*max_piece, piece.size);
          }
          done = piece.last;
          more = std::move(next);
        });
    while (!done) {
      if (more) {
        std::function<void()> next = std::move(more);
        more = nullptr;
        next();
      } else {
        g_main_context_iteration(nullptr, TRUE);
      }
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
  // Reads that each complete at once, a byte at a time.
  Serve(true, 1);
  MediaRange range = Fetch("media-test://host/ok", 5, 1 << 18);
  EXPECT_EQ(206, range.status);
  EXPECT_EQ(kSize, range.total);
  EXPECT_EQ(Bytes(5, 1 << 18),
            std::string(range.data.begin(), range.data.end()));
}

TEST_F(MediaRangeFetcherTest, LongRangeComesInBoundedPieces) {
  // The handler gives all it is asked for at once: the fetcher still holds
  // no more than a piece at a time.
  Serve(true, 1 << 30);
  size_t max_piece = 0;
  MediaRange range = Fetch("media-test://host/ok", 3, 2 << 20, &max_piece);
  EXPECT_EQ(Bytes(3, 2 << 20),
            std::string(range.data.begin(), range.data.end()));
  EXPECT_EQ(cefcompat::kMediaChannelPiece, max_piece);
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
