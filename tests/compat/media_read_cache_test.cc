// The media source's read cache against a resource whose every byte is
// known: the bytes read, and how many round trips they took.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/renderer/media_read_cache.h"

namespace {

using cefcompat::MediaChannel;
using cefcompat::MediaRange;
using cefcompat::MediaReadCache;
using Result = MediaChannel::Result;

char ByteAt(int64_t i) {
  return static_cast<char>((i * 7 + i / 251) % 256);
}

// The browser's side: |stored| bytes really there (a resource may be
// shorter than its size said), answers 206 unless told otherwise.
struct FakeBrowser {
  int64_t stored = 0;
  int status = 206;
  Result result = Result::kOk;
  std::vector<std::pair<int64_t, int64_t>> fetches;  // (offset, length)

  MediaReadCache::Fetcher Fetcher() {
    return [this](int64_t offset, int64_t length, MediaRange* out) {
      fetches.emplace_back(offset, length);
      out->status = status;
      out->total = stored;
      out->data.clear();
      if (result != Result::kOk || (status != 200 && status != 206)) {
        return result;
      }
      for (int64_t i = offset; i < offset + length && i < stored; ++i) {
        out->data.push_back(ByteAt(i));
      }
      return result;
    };
  }
};

std::string Expected(int64_t offset, int64_t length, int64_t stored) {
  std::string bytes;
  for (int64_t i = offset; i < offset + length && i < stored; ++i) {
    bytes += ByteAt(i);
  }
  return bytes;
}

constexpr int64_t kBlock = MediaReadCache::kBlock;
constexpr int64_t kSize = 4600000;  // not a whole number of blocks

TEST(MediaReadCacheTest, SmallReadsTakeOneRoundTripPerSpanOfBlocks) {
  struct Read {
    int64_t offset;
    int64_t length;
    size_t fetches_after;  // round trips so far
  };
  struct Case {
    const char* name;
    std::vector<Read> reads;
  } cases[] = {
      // A demuxer reading on in 8500-byte pieces: one trip per block.
      {"sequential",
       {{0, 8500, 1},
        {8500, 8500, 1},
        {17000, 8500, 1},
        {59500, 6036, 1},
        {65536, 8500, 2}}},
      // A read across a block's end fetches both blocks at once.
      {"across a block end",
       {{kBlock - 100, 8500, 1},
        {kBlock + 8400, 8500, 1},
        {kBlock - 8500, 8500, 1}}},
      // Ogg's seek: the same place and just behind it, again and again.
      {"back and forth",
       {{4521201, 8500, 1},
        {4512701, 8500, 1},
        {4521201, 8500, 1},
        {4517605, 8500, 1},
        {4526105, 3596, 1}}},
      // The resource's end: reads stop there, the span too.
      {"at the end",
       {{kSize - 100, 8500, 1}, {kSize - 5000, 4900, 1}, {kSize - 1, 1, 1}}},
      // Longer reads go as they are and leave the cache as it was.
      {"longer reads pass",
       {{0, 100, 1},
        {1000, MediaReadCache::kSmallRead + 1, 2},
        {2000, 60856, 3},
        {300000, 200000, 4},
        {200, 100, 4}}},
      // Leaving the cached span fetches again.
      {"jumps", {{0, 100, 1}, {3 * kBlock, 100, 2}, {0, 100, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBrowser browser;
    browser.stored = kSize;
    MediaReadCache cache;
    for (const Read& read : c.reads) {
      SCOPED_TRACE(testing::Message() << read.offset << "+" << read.length);
      MediaRange out;
      ASSERT_EQ(Result::kOk, cache.Read(read.offset, read.length, kSize,
                                        browser.Fetcher(), &out));
      EXPECT_EQ(206, out.status);
      EXPECT_EQ(kSize, out.total);
      EXPECT_EQ(Expected(read.offset, read.length, kSize),
                std::string(out.data.begin(), out.data.end()));
      EXPECT_EQ(read.fetches_after, browser.fetches.size());
    }
    for (const auto& fetch : browser.fetches) {
      // Nothing is asked for past the end.
      EXPECT_LE(fetch.first + fetch.second, kSize);
    }
  }
}

TEST(MediaReadCacheTest, FailuresAndShortAnswersAreNotKept) {
  FakeBrowser browser;
  browser.stored = kSize;
  MediaReadCache cache;
  MediaRange out;

  // Cancelled (a flush): nothing kept; the next read asks again.
  browser.result = Result::kCancelled;
  EXPECT_EQ(Result::kCancelled,
            cache.Read(1000, 100, kSize, browser.Fetcher(), &out));
  browser.result = Result::kOk;
  ASSERT_EQ(Result::kOk, cache.Read(1000, 100, kSize, browser.Fetcher(), &out));
  EXPECT_EQ(2u, browser.fetches.size());
  EXPECT_EQ(Expected(1000, 100, kSize),
            std::string(out.data.begin(), out.data.end()));

  // An error status goes to the caller, with no bytes, and is not kept.
  cache.Clear();
  browser.status = 404;
  ASSERT_EQ(Result::kOk, cache.Read(5000, 100, kSize, browser.Fetcher(), &out));
  EXPECT_EQ(404, out.status);
  EXPECT_TRUE(out.data.empty());
  browser.status = 206;
  ASSERT_EQ(Result::kOk, cache.Read(5000, 100, kSize, browser.Fetcher(), &out));
  EXPECT_EQ(206, out.status);
  EXPECT_EQ(4u, browser.fetches.size());

  // A resource shorter than its size: what is there, then nothing.
  const int64_t claimed = 3 * kBlock;
  browser.stored = 2 * kBlock + 500;
  cache.Clear();
  ASSERT_EQ(Result::kOk, cache.Read(2 * kBlock + 400, 8500, claimed,
                                    browser.Fetcher(), &out));
  EXPECT_EQ(Expected(2 * kBlock + 400, 100, browser.stored),
            std::string(out.data.begin(), out.data.end()));
  ASSERT_EQ(Result::kOk, cache.Read(2 * kBlock + 1000, 100, claimed,
                                    browser.Fetcher(), &out));
  EXPECT_TRUE(out.data.empty());

  // Clear forgets: the same read asks again.
  size_t before = browser.fetches.size();
  cache.Clear();
  ASSERT_EQ(Result::kOk,
            cache.Read(2 * kBlock + 400, 50, claimed, browser.Fetcher(), &out));
  EXPECT_EQ(before + 1, browser.fetches.size());
}

}  // namespace
