/*
 * Checks the lenient conversions of texts and JSON values to int32, float and bool. None of them
 * reports an error: what cannot be read becomes zero or false. Values too large for the type end
 * at the int32 limits or at infinity. A JSON string is read by its leading number, as a plain text
 * is. Floats are compared exactly, so a result must be the nearest single-precision value and not
 * merely close.
 */
#include "macshell/foundation_values.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace macshell {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Blanks are skipped, one sign may follow, then digits are read up to the first other character.
// So "1e3" is 1, "0x1F" is 0, and "- 5" is 0 because the sign must touch its digits.
TEST(FoundationValues, TextIntValueReadsTheLeadingDecimalInteger) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"854", 854},
      {" 854px", 854},
      {"\t\n-12", -12},
      {"+7", 7},
      {"854.9", 854},
      {"-854.9", -854},
      {"1e3", 1},
      {"007", 7},
      {"", 0},
      {"abc", 0},
      {"- 5", 0},
      {"0x1F", 0},
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"99999999999999999999", kMax},
      {"-2147483648", kMin},
      {"-2147483649", kMin},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextIntValue(c.text), c.expected) << "text: " << c.text;
  }
}

// The range has to be checked before converting, since casting a double such as 1e300 to int32 is
// undefined in C++. The largest uint64 value, 18446744073709551615, must also stop at the maximum;
// plain narrowing would make it -1.
TEST(FoundationValues, JsonIntValueTruncatesNumbersAndReadsTexts) {
  const struct {
    const char* json;
    int32_t expected;
  } cases[] = {
      {"854", 854},          {"854.9", 854},
      {"-854.9", -854},      {"0.99", 0},
      {"\"854\"", 854},      {"\"854.9\"", 854},
      {"true", 1},           {"false", 0},
      {"null", 0},           {"[854]", 0},
      {"{\"w\":1}", 0},      {"1e300", kMax},
      {"-1e300", kMin},      {"3000000000", kMax},
      {"-3000000000", kMin}, {"18446744073709551615", kMax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonIntValue(nlohmann::json::parse(c.json)), c.expected)
        << "json: " << c.json;
  }
}

// An exponent counts only when digits follow it, so "3e" is 3. At least one digit is needed, which
// makes "." zero, and a value too small to hold becomes zero.
TEST(FoundationValues, TextFloatValueReadsTheLeadingDecimalNumber) {
  const struct {
    const char* text;
    float expected;
  } cases[] = {
      {"0.1", 0.1f},     {" 0.25x", 0.25f}, {"-1.5", -1.5f}, {"+2", 2.0f},
      {".5", 0.5f},      {"5.", 5.0f},      {"1e2", 100.0f}, {"2E-1", 0.2f},
      {"3e", 3.0f},      {"", 0.0f},        {"red", 0.0f},   {".", 0.0f},
      {"1e-9999", 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextFloatValue(c.text), c.expected) << "text: " << c.text;
  }
  EXPECT_EQ(TextFloatValue("1e9999"), std::numeric_limits<float>::infinity());
  // 1e40 fits a double but not a float, so the overflow must also be handled at the step to single
  // precision.
  EXPECT_EQ(TextFloatValue("-1e40"), -std::numeric_limits<float>::infinity());
}

TEST(FoundationValues, JsonFloatValueKeepsSinglePrecision) {
  EXPECT_EQ(JsonFloatValue(nlohmann::json::parse("0.1")), 0.1f);
  EXPECT_EQ(JsonFloatValue(nlohmann::json::parse("255")), 255.0f);
  EXPECT_EQ(JsonFloatValue(nlohmann::json::parse("\"0.3\"")), 0.3f);
  EXPECT_EQ(JsonFloatValue(nlohmann::json::parse("null")), 0.0f);
  EXPECT_EQ(JsonFloatValue(nlohmann::json::parse("1e300")),
            std::numeric_limits<float>::infinity());
}

// A number is true unless it is zero. A text is not true merely for being non-empty: " 007" is
// true because a nonzero digit follows the blank and the zeros, while "0" and "no" are false.
// Arrays and objects are false whatever they hold.
TEST(FoundationValues, TruthValuesFollowFoundationsRules) {
  const struct {
    const char* json;
    bool expected;
  } cases[] = {
      {"true", true},       {"false", false},   {"1", true},
      {"0", false},         {"-2", true},       {"0.5", true},
      {"0.0", false},       {"\"true\"", true}, {"\"YES\"", true},
      {"\"y\"", true},      {"\"1\"", true},    {"\" 007\"", true},
      {"\"false\"", false}, {"\"no\"", false},  {"\"0\"", false},
      {"\"\"", false},      {"null", false},    {"[true]", false},
      {"{}", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonBoolValue(nlohmann::json::parse(c.json)), c.expected)
        << "json: " << c.json;
  }
}

}  // namespace
}  // namespace macshell
