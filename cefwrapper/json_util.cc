/*
 * Looks up members of a JSON object and converts them only after checking their type, so a missing
 * member or a wrong type ends in the caller's default instead of an exception. The getters share
 * FindMember for the lookup; IsValidUtf8 stands apart and uses the library's serializer as its
 * test.
 */
#include "cefwrapper/json_util.h"

#include <cmath>
#include <limits>

namespace {

// The member |key| of |object|, or null when |object| is no object or lacks it.
const nlohmann::json* FindMember(const nlohmann::json& object,
                                 const std::string& key) {
  if (!object.is_object()) {
    return nullptr;
  }
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::string GetJsonString(const nlohmann::json& object,
                          const std::string& key,
                          const std::string& default_value) {
  const nlohmann::json* member = FindMember(object, key);
  if (!member || !member->is_string()) {
    return default_value;
  }
  return member->get_ref<const std::string&>();
}

bool GetJsonBool(const nlohmann::json& object,
                 const std::string& key,
                 bool default_value) {
  const nlohmann::json* member = FindMember(object, key);
  if (!member || !member->is_boolean()) {
    return default_value;
  }
  return member->get<bool>();
}

int32_t GetJsonInt(const nlohmann::json& object,
                   const std::string& key,
                   int32_t default_value) {
  const nlohmann::json* member = FindMember(object, key);
  if (!member) {
    return default_value;
  }
  // Tested first because is_number_integer is also true for unsigned values, and those above the
  // int64_t range would not survive the signed read. 4294967297 becomes 1.
  if (member->is_number_unsigned()) {
    return static_cast<int32_t>(static_cast<uint32_t>(member->get<uint64_t>()));
  }
  if (member->is_number_integer()) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<uint64_t>(member->get<int64_t>())));
  }
  if (member->is_number_float()) {
    const double value = std::trunc(member->get<double>());
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) {
      return default_value;
    }
    // Limits are applied before the cast, since converting an out-of-range double is undefined:
    // 3e9 gives 2147483647, -2.9 gives -2.
    if (value <= std::numeric_limits<int32_t>::min()) {
      return std::numeric_limits<int32_t>::min();
    }
    if (value >= std::numeric_limits<int32_t>::max()) {
      return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
  }
  return default_value;
}

bool IsValidUtf8(const std::string& text) {
  try {
    nlohmann::json(text).dump();  // strict: throws on malformed UTF-8
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}
