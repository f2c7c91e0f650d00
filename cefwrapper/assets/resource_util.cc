#include "cefwrapper/assets/resource_util.h"

#include <sys/stat.h>

#include <cctype>

namespace {

const char kWhitespace[] = " \t\n\v\f\r";

// Reads a decimal number the way strtol does (leading white space, one sign,
// digits up to the first non-digit; the rest is ignored). False when no digit
// is there, the value is negative or it does not fit 63 bits.
bool ReadNumber(const std::string& text, uint64_t* value) {
  size_t i = 0;
  while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const uint64_t kLimit = static_cast<uint64_t>(INT64_MAX);
  uint64_t result = 0;
  bool any_digit = false;
  for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    if (result > (kLimit - digit) / 10) {
      return false;
    }
    result = result * 10 + digit;
    any_digit = true;
  }
  // A negative position names no byte ("-0" is still 0).
  if (!any_digit || (negative && result != 0)) {
    return false;
  }
  *value = result;
  return true;
}

}  // namespace

int64_t GetFileSize(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    return -1;
  }
  return static_cast<int64_t>(status.st_size);
}

std::string TrimWhitespace(const std::string& text) {
  size_t first = text.find_first_not_of(kWhitespace);
  if (first == std::string::npos) {
    return std::string();
  }
  size_t last = text.find_last_not_of(kWhitespace);
  return text.substr(first, last - first + 1);
}

ByteRange ParseRange(const std::string& value, uint64_t total) {
  ByteRange range;
  static const std::string kPrefix = "bytes=";
  if (total == 0 || value.compare(0, kPrefix.size(), kPrefix) != 0) {
    return range;
  }
  const std::string ranges = value.substr(kPrefix.size());
  const size_t dash = ranges.find('-');
  if (dash == std::string::npos) {
    return range;
  }
  uint64_t first = 0;
  uint64_t last = 0;
  if (dash == ranges.size() - 1) {
    // "N-": from N to the end.
    if (!ReadNumber(ranges.substr(0, dash), &first) || first >= total) {
      return range;
    }
    last = total - 1;
  } else if (dash == 0) {
    // "-N": the last N bytes. Zero bytes is no range at all.
    uint64_t count = 0;
    if (!ReadNumber(ranges.substr(1), &count) || count == 0 || count > total) {
      return range;
    }
    first = total - count;
    last = total - 1;
  } else {
    if (!ReadNumber(ranges.substr(0, dash), &first) ||
        !ReadNumber(ranges.substr(dash + 1), &last) || first > last ||
        last >= total) {
      return range;
    }
  }
  range.valid = true;
  range.first = first;
  range.last = last;
  return range;
}
