/*
 * Checks how package.json is read into PackageConfig and how the JSON getters behave on odd input.
 * Parse fills one config object from a text, using defaults for absent keys and, for most keys,
 * for values of the wrong type too. It throws when the text is not a JSON object, and also when
 * the graphics or memory key has a bad value. The getters are then tested by themselves, together
 * with the UTF-8 check.
 */
#include "cefwrapper/package_config.h"

#include <string>

#include <gtest/gtest.h>

#include "cefwrapper/json_util.h"

namespace {

// For texts that should be accepted: an exception from Parse goes straight through and fails the
// calling test.
PackageConfig Parsed(const std::string& text) {
  PackageConfig config;
  config.Parse(text);
  return config;
}

TEST(PackageConfigTest, EmptyObjectAndNullGiveDefaults) {
  // A text holding only null counts as an empty object, although other values that are not objects
  // are refused.
  for (const char* text : {"{}", "null", " \n{ } \n"}) {
    SCOPED_TRACE(text);
    PackageConfig config = Parsed(text);
    EXPECT_EQ("", config.name);
    EXPECT_EQ("", config.id);
    EXPECT_EQ("index.html", config.main);
    EXPECT_EQ("", config.app_icon);
    EXPECT_FALSE(config.in_process_gpu);
    EXPECT_TRUE(config.enable_devtools);
    EXPECT_FALSE(config.cross_origin_isolated);
    EXPECT_EQ("", config.window_title);
    EXPECT_EQ(854, config.window_width);
    EXPECT_EQ(480, config.window_height);
    EXPECT_EQ("", config.window_icon);
    EXPECT_FALSE(config.start_up_fullscreen);
    EXPECT_EQ("auto", config.hardware_acceleration);
    EXPECT_EQ(0, config.memory_limit_mb);
  }
}

TEST(PackageConfigTest, ReadsEveryKey) {
  // The unknown key in the middle has to be skipped without an error and without disturbing the
  // keys around it.
  PackageConfig config = Parsed(R"({
    "name": "Game", "id": "com.example.game", "main": "sub/start.html",
    "app-icon": "icon.png", "in-process-gpu": true, "enable-devtools": false,
    "cross-origin-isolated": true, "unknown": [1, 2],
    "window": {"title": "T\u00e9st", "width": 1280, "height": 720,
               "window-icon": "w.png", "start-up-fullscreen": true}})");
  EXPECT_EQ("Game", config.name);
  EXPECT_EQ("com.example.game", config.id);
  EXPECT_EQ("sub/start.html", config.main);
  EXPECT_EQ("icon.png", config.app_icon);
  EXPECT_TRUE(config.in_process_gpu);
  EXPECT_FALSE(config.enable_devtools);
  EXPECT_TRUE(config.cross_origin_isolated);
  EXPECT_EQ("T\xC3\xA9st", config.window_title);
  EXPECT_EQ(1280, config.window_width);
  EXPECT_EQ(720, config.window_height);
  EXPECT_EQ("w.png", config.window_icon);
  EXPECT_TRUE(config.start_up_fullscreen);
}

TEST(PackageConfigTest, ValuesOfTheWrongTypeReadAsDefaults) {
  // 0 is not taken as false, nor "true" as true. A fraction is still a number, so 640.9 is cut to
  // 640, while the string "600" gives the default height.
  PackageConfig config = Parsed(
      R"({"name": 5, "enable-devtools": 0, "in-process-gpu": "true",
          "window": {"width": 640.9, "height": "600"}})");
  EXPECT_EQ("", config.name);
  EXPECT_TRUE(config.enable_devtools);
  EXPECT_FALSE(config.in_process_gpu);
  EXPECT_EQ(640, config.window_width);
  EXPECT_EQ(480, config.window_height);

  // Negative sizes come through unchanged, so whoever uses the width cannot rely on it being
  // positive.
  EXPECT_EQ(-5, Parsed(R"({"window": {"width": -5}})").window_width);

  // A window value that is not an object resets only the keys inside it. Those at the top level
  // are still read.
  PackageConfig string_window =
      Parsed(R"({"window": "big", "name": "n", "id": "i"})");
  EXPECT_EQ(854, string_window.window_width);
  EXPECT_EQ(480, string_window.window_height);
  EXPECT_EQ("", string_window.window_title);
  EXPECT_EQ("n", string_window.name);
}

TEST(PackageConfigTest, OnlyTrueTurnsCrossOriginIsolationOn) {
  const struct {
    const char* value;
    bool expected;
  } cases[] = {
      {"true", true},      {"false", false}, {"1", false},
      {"\"true\"", false}, {"null", false},  {"{}", false},
  };
  // The value is pasted into the JSON as it stands, so the row with inner quotes tests the string
  // "true" and not the boolean.
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, Parsed(std::string(R"({"cross-origin-isolated": )") +
                                 c.value + "}")
                              .cross_origin_isolated)
        << c.value;
  }
  // Only the top-level key counts.
  EXPECT_FALSE(Parsed(R"({"window": {"cross-origin-isolated": true}})")
                   .cross_origin_isolated);
}

TEST(PackageConfigTest, RefusesWhatIsNotAnObject) {
  // The text must be strict JSON from start to end: a trailing comma, a comment, text after the
  // object and an unfinished byte order mark are all refused.
  for (const char* text :
       {"", "[]", "\"text\"", "42", "true", "{} x", "{\"a\": 1,}",
        "{/* comment */}", "// c\n{}", "{", "\xEF\xBB"}) {
    PackageConfig config;
    EXPECT_ANY_THROW(config.Parse(text)) << text;
  }
}

// The GPU and memory keys are refused when wrong rather than read as their
// default: a mistake there shows only on the board.
TEST(PackageConfigTest, HardwareAccelerationAndMemoryLimitAreChecked) {
  // The messages are compared word for word, so a change to the wording has to be made here as
  // well.
  const char kGpuError[] =
      "\"hardware-acceleration\" in package.json must be \"auto\", \"on\" or "
      "\"off\"";
  const char kMemoryError[] =
      "\"memory-limit-mb\" in package.json must be a whole number of "
      "megabytes from 1 to 1048576";
  // Null counts as absent, but an explicit 0 is refused, so a memory_limit_mb of 0 always means
  // that nothing was set. The largest unsigned 64-bit number is there because narrowing it to 32
  // bits first would turn it into -1 and hide how big it was.
  const struct {
    const char* json;
    const char* gpu;  // expected value, or null when refused
    int32_t memory;
    const char* error;
  } cases[] = {
      {R"({"hardware-acceleration": "auto"})", "auto", 0, nullptr},
      {R"({"hardware-acceleration": "on"})", "on", 0, nullptr},
      {R"({"hardware-acceleration": "off"})", "off", 0, nullptr},
      {R"({"hardware-acceleration": null})", "auto", 0, nullptr},
      {R"({"hardware-acceleration": "Off"})", nullptr, 0, kGpuError},
      {R"({"hardware-acceleration": "false"})", nullptr, 0, kGpuError},
      {R"({"hardware-acceleration": ""})", nullptr, 0, kGpuError},
      {R"({"hardware-acceleration": false})", nullptr, 0, kGpuError},
      {R"({"hardware-acceleration": ["off"]})", nullptr, 0, kGpuError},
      {R"({"memory-limit-mb": 384})", "auto", 384, nullptr},
      {R"({"memory-limit-mb": 1})", "auto", 1, nullptr},
      {R"({"memory-limit-mb": 1048576})", "auto", 1048576, nullptr},
      {R"({"memory-limit-mb": null})", "auto", 0, nullptr},
      {R"({"memory-limit-mb": 0})", nullptr, 0, kMemoryError},
      {R"({"memory-limit-mb": -512})", nullptr, 0, kMemoryError},
      {R"({"memory-limit-mb": 512.5})", nullptr, 0, kMemoryError},
      {R"({"memory-limit-mb": "512"})", nullptr, 0, kMemoryError},
      {R"({"memory-limit-mb": 1048577})", nullptr, 0, kMemoryError},
      {R"({"memory-limit-mb": 18446744073709551615})", nullptr, 0,
       kMemoryError},
      // Only the top level holds them.
      {R"({"window": {"hardware-acceleration": "bad"}})", "auto", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    PackageConfig config;
    if (c.error) {
      try {
        config.Parse(c.json);
        // Reached only when Parse did not throw.
        ADD_FAILURE() << "accepted";
      } catch (const PackageValueError& error) {
        // Only this exception type is caught, so any other one fails the test as well.
        EXPECT_STREQ(c.error, error.what());
      }
      // Rows with an error have no value to compare, and gpu is null in them, so they must not
      // reach the comparison below.
      continue;
    }
    config.Parse(c.json);
    EXPECT_EQ(c.gpu, config.hardware_acceleration);
    EXPECT_EQ(c.memory, config.memory_limit_mb);
  }
}

TEST(JsonGettersTest, IntegersKeepTheirLowBitsAndFloatsSaturate) {
  const nlohmann::json object = nlohmann::json::parse(
      R"({"big": 4294967301, "neg": -1, "huge": 1e300, "tiny": -1e300,
          "frac": -7.9, "max": 2147483647, "wrap": 2147483648})");
  // 4294967301 is 2^32 + 5, and its low 32 bits are 5. In the same way 2147483648, which is 2^31,
  // reads as INT32_MIN.
  EXPECT_EQ(5, GetJsonInt(object, "big", 0));
  EXPECT_EQ(-1, GetJsonInt(object, "neg", 0));
  // Floats beyond the range stop at its ends instead of wrapping, and fractions are cut toward
  // zero, so -7.9 gives -7.
  EXPECT_EQ(INT32_MAX, GetJsonInt(object, "huge", 0));
  EXPECT_EQ(INT32_MIN, GetJsonInt(object, "tiny", 0));
  EXPECT_EQ(-7, GetJsonInt(object, "frac", 0));
  EXPECT_EQ(INT32_MAX, GetJsonInt(object, "max", 0));
  EXPECT_EQ(INT32_MIN, GetJsonInt(object, "wrap", 0));
  EXPECT_EQ(9, GetJsonInt(object, "missing", 9));
}

TEST(JsonGettersTest, NonObjectsGiveTheDefault) {
  // The getters may be called on any JSON value, so callers need not check first that a message is
  // an object.
  for (const char* text : {"null", "[1]", "\"s\"", "3", "false"}) {
    const nlohmann::json value = nlohmann::json::parse(text);
    EXPECT_EQ("d", GetJsonString(value, "type", "d")) << text;
    EXPECT_TRUE(GetJsonBool(value, "type", true)) << text;
    EXPECT_EQ(4, GetJsonInt(value, "type", 4)) << text;
  }
  const nlohmann::json object = {{"s", "x"}, {"b", false}, {"n", nullptr}};
  EXPECT_EQ("x", GetJsonString(object, "s", "d"));
  EXPECT_EQ("d", GetJsonString(object, "b", "d"));
  EXPECT_FALSE(GetJsonBool(object, "b", true));
  // A null value gives the default, just as a missing key does.
  EXPECT_TRUE(GetJsonBool(object, "n", true));
}

TEST(JsonGettersTest, Utf8Check) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  // One character each of two, three and four bytes, so all the longer forms are covered.
  EXPECT_TRUE(IsValidUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  EXPECT_FALSE(IsValidUtf8("\xFF"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // a surrogate
}

}  // namespace
