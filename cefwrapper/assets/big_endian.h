#ifndef CEFWRAPPER_ASSETS_BIG_ENDIAN_H_
#define CEFWRAPPER_ASSETS_BIG_ENDIAN_H_

#include <cstdint>
#include <string>

// The byte order of every number in assets.dat. Inline: the bundle reader
// decodes a directory of up to hundreds of thousands of entries at start-up.

inline void AppendBigEndian32(std::string* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out->push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

inline void AppendBigEndian64(std::string* out, uint64_t value) {
  AppendBigEndian32(out, static_cast<uint32_t>(value >> 32));
  AppendBigEndian32(out, static_cast<uint32_t>(value));
}

inline uint32_t ReadBigEndian32(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
         (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}

inline uint64_t ReadBigEndian64(const unsigned char* bytes) {
  return (uint64_t{ReadBigEndian32(bytes)} << 32) | ReadBigEndian32(bytes + 4);
}

#endif  // CEFWRAPPER_ASSETS_BIG_ENDIAN_H_
