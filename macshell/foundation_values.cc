/*
 * Reads loosely typed JSON values as integers, floats or truth values. The Json functions choose
 * by the value's type, handle numbers and booleans themselves and hand texts to their Text
 * counterparts, which scan by position from the left. Out-of-range numbers are compared with the
 * limits before any narrowing cast. No errors are reported, so a caller cannot tell an unreadable
 * value from a real 0 or false.
 */
#include "macshell/foundation_values.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace macshell {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Returns text.size() when nothing else follows, so callers must check the position before reading
// a character there.
size_t SkipSpace(std::string_view text, size_t pos) {
  while (pos < text.size() && IsSpace(text[pos])) {
    ++pos;
  }
  return pos;
}

size_t SkipDigits(std::string_view text, size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) {
    ++pos;
  }
  return pos;
}

int32_t SaturatedInt(double value) {
  // NaN must be caught first: it fails both range comparisons below and would reach the cast,
  // which is undefined for it. For other values, -2.7 gives -2 and 3e9 gives 2147483647.
  if (std::isnan(value)) {
    return 0;
  }
  double whole = std::trunc(value);
  if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(whole);
}

// Narrowing a double beyond float's range is undefined behaviour in C++;
// give the infinity the hardware would.
float ToFloat(double value) {
  // NaN fails both comparisons and passes through as a float NaN.
  if (value > static_cast<double>(std::numeric_limits<float>::max())) {
    return std::numeric_limits<float>::infinity();
  }
  if (value < -static_cast<double>(std::numeric_limits<float>::max())) {
    return -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

}  // namespace

int32_t JsonIntValue(const nlohmann::json& value) {
  // is_number_integer() also holds for unsigned values, hence the inner split. Read as int64_t, an
  // unsigned value of 2^63 or more would turn negative and saturate at the wrong end.
  if (value.is_number_integer()) {
    // Signed and unsigned 64-bit values alike: compare before narrowing.
    if (value.is_number_unsigned()) {
      uint64_t number = value.get<uint64_t>();
      if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
      }
      return static_cast<int32_t>(number);
    }
    int64_t number = value.get<int64_t>();
    if (number > std::numeric_limits<int32_t>::max()) {
      return std::numeric_limits<int32_t>::max();
    }
    if (number < std::numeric_limits<int32_t>::min()) {
      return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(number);
  }
  if (value.is_number_float()) {
    return SaturatedInt(value.get<double>());
  }
  if (value.is_string()) {
    return TextIntValue(value.get_ref<const std::string&>());
  }
  if (value.is_boolean()) {
    return value.get<bool>() ? 1 : 0;
  }
  return 0;
}

float JsonFloatValue(const nlohmann::json& value) {
  if (value.is_number()) {
    return ToFloat(value.get<double>());
  }
  if (value.is_string()) {
    return TextFloatValue(value.get_ref<const std::string&>());
  }
  if (value.is_boolean()) {
    return value.get<bool>() ? 1.0f : 0.0f;
  }
  return 0.0f;
}

bool JsonBoolValue(const nlohmann::json& value) {
  if (value.is_boolean()) {
    return value.get<bool>();
  }
  if (value.is_number()) {
    // Compared as a double, so 0.5 is true although JsonIntValue reads it as 0.
    return value.get<double>() != 0.0;
  }
  if (value.is_string()) {
    return TextBoolValue(value.get_ref<const std::string&>());
  }
  return false;
}

int32_t TextIntValue(std::string_view text) {
  size_t pos = SkipSpace(text, 0);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // Accumulate in 64 bits and stop growing once past the 32-bit range.
  int64_t magnitude = 0;
  // The limit is 2^31, one more than INT32_MAX, so that "-2147483648" keeps its full magnitude.
  // Once clamped, a further digit gives at most 2^31 * 10 + 9, which fits easily in 64 bits, and
  // is clamped again.
  const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > limit) {
      magnitude = limit;
    }
  }
  if (negative) {
    return static_cast<int32_t>(-magnitude);  // -2^31 fits exactly.
  }
  if (magnitude > std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(magnitude);
}

float TextFloatValue(std::string_view text) {
  size_t pos = SkipSpace(text, 0);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // The number starts after the sign because std::from_chars rejects a leading "+"; the sign is
  // applied at the end. In " -1.5e3px" the range is "1.5e3" and the result -1500.
  const size_t start = pos;
  size_t end = SkipDigits(text, pos);
  bool has_digits = end > start;
  if (end < text.size() && text[end] == '.') {
    size_t fraction_end = SkipDigits(text, end + 1);
    // Digits on either side of the point are enough: ".5" and "5." are numbers, "." is not.
    has_digits = has_digits || fraction_end > end + 1;
    end = fraction_end;
  }
  if (!has_digits) {
    return 0.0f;
  }
  bool negative_exponent = false;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < text.size() &&
        (text[exponent] == '+' || text[exponent] == '-')) {
      negative_exponent = text[exponent] == '-';
      ++exponent;
    }
    size_t exponent_end = SkipDigits(text, exponent);
    // In "2em" no digit follows the "e", so end stays in front of it and the result is 2.
    if (exponent_end > exponent) {
      end = exponent_end;  // Otherwise the "e" is not part of the number.
    }
  }
  double magnitude = 0.0;
  std::from_chars_result result =
      std::from_chars(text.data() + start, text.data() + end, magnitude,
                      std::chars_format::general);
  // On this error from_chars leaves magnitude untouched, so the exponent's sign picks the result:
  // "1e999" gives infinity, "1e-999" gives 0.
  if (result.ec == std::errc::result_out_of_range) {
    magnitude =
        negative_exponent ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (result.ec != std::errc()) {
    return 0.0f;
  }
  return ToFloat(negative ? -magnitude : magnitude);
}

bool TextBoolValue(std::string_view text) {
  size_t pos = SkipSpace(text, 0);
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    ++pos;
  }
  // "007" stops at the 7 and is true. "0.5" stops at the point and is false, unlike the JSON
  // number 0.5.
  while (pos < text.size() && text[pos] == '0') {
    ++pos;
  }
  // Covers "", "+" and "000", and keeps the read below in bounds.
  if (pos == text.size()) {
    return false;
  }
  char c = text[pos];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace macshell
