/*
 * Converts 32-bit and 64-bit values to big-endian bytes and back, comparing both directions with
 * the same expected bytes.
 */
#include "cefwrapper/assets/big_endian.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

// The pointer refers to the string's own data, so the string has to outlive its use.
const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

TEST(BigEndianTest, MostSignificantByteFirstBothWays) {
  // Strings with zero bytes are given a length, since a bare literal would stop at the first zero.
  // Values with the top bit set would expose a sign extension.
  const struct {
    uint64_t value;
    std::string bytes;
  } cases64[] = {
      {0, std::string(8, '\0')},
      {0x0102030405060708u, "\x01\x02\x03\x04\x05\x06\x07\x08"},
      {0x8000000000000001u, std::string("\x80\0\0\0\0\0\0\x01", 8)},
      {UINT64_MAX, std::string(8, '\xFF')},
  };
  for (const auto& c : cases64) {
    std::string out = "x";  // appends, keeps what is there
    AppendBigEndian64(&out, c.value);
    EXPECT_EQ(out, "x" + c.bytes) << c.value;
    EXPECT_EQ(ReadBigEndian64(Bytes(c.bytes)), c.value);
  }
  const struct {
    uint32_t value;
    std::string bytes;
  } cases32[] = {
      {0, std::string(4, '\0')},
      {0x6E366162, "n6ab"},
      {0x80000001u, std::string("\x80\0\0\x01", 4)},
      {UINT32_MAX, std::string(4, '\xFF')},
  };
  for (const auto& c : cases32) {
    std::string out;
    AppendBigEndian32(&out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
    EXPECT_EQ(ReadBigEndian32(Bytes(c.bytes)), c.value);
  }
}

}  // namespace
