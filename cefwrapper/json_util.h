#ifndef CEFWRAPPER_JSON_UTIL_H_
#define CEFWRAPPER_JSON_UTIL_H_

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// Typed member getters shared by package.json, page messages and extension
// messages. Each returns |default_value| unless |object| is a JSON object with
// a member |key| of the accepted type. They never throw.
std::string GetJsonString(const nlohmann::json& object,
                          const std::string& key,
                          const std::string& default_value);
bool GetJsonBool(const nlohmann::json& object,
                 const std::string& key,
                 bool default_value);
// Integers keep their low 32 bits; floating-point numbers are truncated toward
// zero and saturate at the 32-bit limits.
int32_t GetJsonInt(const nlohmann::json& object,
                   const std::string& key,
                   int32_t default_value);

// True when |text| can be written as a JSON string: well-formed UTF-8.
bool IsValidUtf8(const std::string& text);

#endif  // CEFWRAPPER_JSON_UTIL_H_
