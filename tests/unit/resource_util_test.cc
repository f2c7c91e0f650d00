/*
 * Checks how a Range header and a file size become a first and last byte position, and how
 * whitespace is trimmed and file sizes are read. ParseRange works on the text and the total alone,
 * so its tests need no file, not even for sizes above 4 GiB.
 */
#include "cefwrapper/assets/resource_util.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/unit/test_util.h"

namespace {

// Both positions are inclusive, and they are compared only when the range is valid.
struct RangeCase {
  const char* header;
  bool valid;
  uint64_t first;
  uint64_t last;
};

TEST(ParseRangeTest, ThousandByteFile) {
  const RangeCase cases[] = {
      {"bytes=0-99", true, 0, 99},
      {"bytes=900-", true, 900, 999},
      {"bytes=-100", true, 900, 999},
      {"bytes=0-0", true, 0, 0},
      {"bytes=999-999", true, 999, 999},
      {"bytes=-1000", true, 0, 999},
      {"bytes=0-99,200-299", true, 0, 99},  // first range only
      {"bytes= 10-19", true, 10, 19},       // strtol skips leading space
      {"bytes=+5-9", true, 5, 9},
      {"bytes=0-1000", false, 0, 0},  // never clamped
      {"bytes=1000-", false, 0, 0},
      {"bytes=-1001", false, 0, 0},
      {"bytes=5-3", false, 0, 0},
      {"Bytes=0-9", false, 0, 0},
      {"bytes 0-9", false, 0, 0},
      {"bytes=x-", false, 0, 0},
      {"bytes=-", false, 0, 0},
      {"bytes=", false, 0, 0},
      {"bytes=10", false, 0, 0},
      {"bytes=-0", false, 0, 0},  // an empty suffix selects no byte
      {"bytes=1--5", false, 0, 0},
      {"bytes=99999999999999999999-", false, 0, 0},  // does not fit
      {"", false, 0, 0},
  };
  for (const RangeCase& c : cases) {
    // With 1000 bytes the last position is 999. "bytes=-100" means the final 100 bytes, so it
    // starts at 1000 - 100 = 900, and "bytes=900-" ends at 999.
    ByteRange range = ParseRange(c.header, 1000);
    EXPECT_EQ(c.valid, range.valid) << c.header;
    if (c.valid) {
      EXPECT_EQ(c.first, range.first) << c.header;
      EXPECT_EQ(c.last, range.last) << c.header;
    }
  }
}

TEST(ParseRangeTest, EmptyFileHasNoRange) {
  // Even position 0 lies outside an empty file, so a closed, an open and a suffix range are all
  // refused.
  for (const char* header : {"bytes=0-0", "bytes=0-", "bytes=-1"}) {
    EXPECT_FALSE(ParseRange(header, 0).valid) << header;
  }
}

TEST(ParseRangeTest, PositionsBeyondFourGigabytes) {
  const uint64_t total = 6ull << 30;  // 6 GiB
  // 5368709120 is 5 GiB, which needs more than 32 bits.
  ByteRange range = ParseRange("bytes=5368709120-", total);
  ASSERT_TRUE(range.valid);
  EXPECT_EQ(5368709120ull, range.first);
  EXPECT_EQ(total - 1, range.last);

  range = ParseRange("bytes=-3000000000", total);
  ASSERT_TRUE(range.valid);
  // 6442450944 - 3000000000 = 3442450944; the suffix length itself is already too large for a
  // signed 32-bit number.
  EXPECT_EQ(total - 3000000000ull, range.first);
}

TEST(TrimWhitespaceTest, TrimsBothEnds) {
  EXPECT_EQ("bytes=10-19", TrimWhitespace(" \t\r\n\v\fbytes=10-19 \t\r\n"));
  // Whitespace inside the text stays.
  EXPECT_EQ("a b", TrimWhitespace("a b"));
  EXPECT_EQ("", TrimWhitespace(" \t "));
  EXPECT_EQ("", TrimWhitespace(""));
}

TEST(GetFileSizeTest, SizesOrMinusOne) {
  TempDir dir;
  WriteFile(dir.path() + "five", "12345");
  WriteFile(dir.path() + "empty", "");
  EXPECT_EQ(5, GetFileSize(dir.path() + "five"));
  // An empty file has size 0, which keeps it distinct from the -1 of a missing one.
  EXPECT_EQ(0, GetFileSize(dir.path() + "empty"));
  EXPECT_EQ(-1, GetFileSize(dir.path() + "missing"));
}

}  // namespace
