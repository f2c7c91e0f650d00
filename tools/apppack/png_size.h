#ifndef TOOLS_APPPACK_PNG_SIZE_H_
#define TOOLS_APPPACK_PNG_SIZE_H_

#include <cstdint>
#include <string>

// Width and height from a PNG file's signature and IHDR chunk, which
// |head| (the file's first 24 bytes or more) must hold. False when it is not
// a PNG or the size is 0.
bool ReadPngSize(const std::string& head, uint32_t* width, uint32_t* height);

#endif  // TOOLS_APPPACK_PNG_SIZE_H_
