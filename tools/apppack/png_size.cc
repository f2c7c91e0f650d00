/*
 * Takes an image's size from the fixed first 24 bytes of a PNG, without looking at pixel data or
 * checksums.
 */
#include "tools/apppack/png_size.h"

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr size_t kSignatureSize = 8;
// Signature, IHDR length and type, width, height.
constexpr size_t kNeeded = 24;
constexpr uint32_t kIhdrLength = 13;

uint32_t BigEndian32(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
  }
  return value;
}

}  // namespace

bool ReadPngSize(const std::string& head, uint32_t* width, uint32_t* height) {
  // The length test comes first, so that the reads below, up to byte 23, stay inside |head|.
  if (head.size() < kNeeded ||
      head.compare(0, kSignatureSize, kSignature, kSignatureSize) != 0 ||
      BigEndian32(head, 8) != kIhdrLength || head.compare(12, 4, "IHDR") != 0) {
    return false;
  }
  *width = BigEndian32(head, 16);
  *height = BigEndian32(head, 20);
  // Both outputs are already written here, even when a zero makes the result false.
  return *width > 0 && *height > 0;
}
