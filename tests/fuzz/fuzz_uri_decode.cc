// Arbitrary texts through cefcompat's CefURIDecode with every rule set. The
// resource handler relies on what the rules leave escaped: with the path
// separators and control characters kept, decoding can never make a new "/"
// or a NUL, and the result never grows.
#include <algorithm>
#include <cstdint>
#include <string>

#include "include/cef_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const int rules = data[0] & 0x3F;
  const bool convert_to_utf8 = (data[0] & 0x80) != 0;
  // Through CefString (UTF-16), as every caller hands its text over.
  const std::string text =
      CefString(std::string(reinterpret_cast<const char*>(data + 1), size - 1))
          .ToString();
  const std::string decoded =
      CefURIDecode(text, convert_to_utf8,
                   static_cast<cef_uri_unescape_rule_t>(rules))
          .ToString();

  if (rules == UU_NONE && decoded != text) {
    __builtin_trap();
  }
  if (decoded.size() > text.size()) {
    __builtin_trap();
  }
  if (!(rules & UU_PATH_SEPARATORS) &&
      std::count(decoded.begin(), decoded.end(), '/') !=
          std::count(text.begin(), text.end(), '/')) {
    __builtin_trap();
  }
  if (!(rules & UU_SPOOFING_AND_CONTROL_CHARS) &&
      std::count(decoded.begin(), decoded.end(), '\0') !=
          std::count(text.begin(), text.end(), '\0')) {
    __builtin_trap();
  }
  // Nothing to decode: the text comes back as it was.
  if (text.find_first_of("%+") == std::string::npos && decoded != text) {
    __builtin_trap();
  }
  return 0;
}
