#ifndef MACSHELL_FOUNDATION_VALUES_H_
#define MACSHELL_FOUNDATION_VALUES_H_

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

// Readers of loosely typed JSON values. The macOS program asks the objects
// that Foundation's JSON reader produces for `intValue`, `floatValue` and
// `boolValue`, which work on numbers and on texts alike; these functions give
// the same answers for the values nlohmann/json parses, so the decisions can
// be made (and tested) without Foundation. Where Foundation's answer is
// undefined (out-of-range numbers, values that are neither number nor text)
// they give a safe one instead.
namespace macshell {

// Integer part of a number (truncated toward zero); a text is read like
// NSString's `intValue` (see TextIntValue); true and false read as 1 and 0;
// anything else is 0. Results saturate at the 32-bit limits.
int32_t JsonIntValue(const nlohmann::json& value);

// A number as single precision; a text is read like NSString's `floatValue`
// (see TextFloatValue); true and false read as 1 and 0; anything else is 0.
float JsonFloatValue(const nlohmann::json& value);

// true and false as they are; a number is true when it is not zero; a text is
// read like NSString's `boolValue` (see TextBoolValue); anything else (null,
// arrays, objects) is false.
bool JsonBoolValue(const nlohmann::json& value);

// Skips leading white space, reads an optional sign and the decimal digits
// that follow; stops at the first other character. No digits gives 0;
// overflow gives INT32_MAX or INT32_MIN. "854" and " 854px" give 854,
// "854.9" gives 854, "1e3" gives 1.
int32_t TextIntValue(std::string_view text);

// Skips leading white space and reads the longest decimal number at the start
// (sign, digits, fraction, exponent). No number gives 0; overflow gives an
// infinity of the right sign.
float TextFloatValue(std::string_view text);

// Skips leading white space, an optional sign and leading zeros; true when the
// next character is one of "YyTt" or a digit 1 to 9 ("true", "yes", "1",
// "007"), false otherwise ("false", "0", "no", "").
bool TextBoolValue(std::string_view text);

}  // namespace macshell

#endif  // MACSHELL_FOUNDATION_VALUES_H_
