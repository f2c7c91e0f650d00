/*
 * Recognises extension files by comparing a name's tail with a lower-case suffix, byte by byte.
 */
#include "cefwrapper/extensions/extension_file_name.h"

#include <cctype>

namespace {

constexpr std::string_view kSuffix = ".ext.so";

}  // namespace

bool IsExtensionFileName(std::string_view name) {
  // Also keeps the subtraction below from wrapping around.
  if (name.size() <= kSuffix.size()) {
    return false;
  }
  const std::string_view tail = name.substr(name.size() - kSuffix.size());
  for (size_t i = 0; i < kSuffix.size(); ++i) {
    if (tolower(static_cast<unsigned char>(tail[i])) != kSuffix[i]) {
      return false;
    }
  }
  return true;
}
