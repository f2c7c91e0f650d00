#include "cefwrapper/package_config.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "cefwrapper/json_util.h"

namespace {

// Read strictly, unlike the older keys: a wrong GPU or memory setting shows
// only on the board (as a blank window or a killed page), so it is refused
// where the developer sees it. Absent or null means the default.
std::string ReadHardwareAcceleration(const nlohmann::json& root) {
  const auto it = root.find("hardware-acceleration");
  if (it == root.end() || it->is_null()) {
    return "auto";
  }
  if (it->is_string()) {
    const std::string value = it->get<std::string>();
    if (value == "auto" || value == "on" || value == "off") {
      return value;
    }
  }
  throw PackageValueError(
      "\"hardware-acceleration\" in package.json must be \"auto\", \"on\" "
      "or \"off\"");
}

int32_t ReadMemoryLimit(const nlohmann::json& root) {
  // Up to 1 TiB: beyond any machine, and within the engines' integer types.
  constexpr int64_t kMost = 1 << 20;
  const auto it = root.find("memory-limit-mb");
  if (it == root.end() || it->is_null()) {
    return 0;
  }
  if (it->is_number_integer() && it->get<int64_t>() > 0 &&
      it->get<int64_t>() <= kMost) {
    return static_cast<int32_t>(it->get<int64_t>());
  }
  throw PackageValueError(
      "\"memory-limit-mb\" in package.json must be a whole number of "
      "megabytes from 1 to 1048576");
}

}  // namespace

PackageConfig::PackageConfig()
    : main("index.html"),
      in_process_gpu(false),
      enable_devtools(true),
      cross_origin_isolated(false),
      hardware_acceleration("auto"),
      memory_limit_mb(0),
      window_width(854),
      window_height(480),
      start_up_fullscreen(false) {}

void PackageConfig::Parse(const std::string& text) {
  if (text.empty()) {
    throw std::runtime_error("empty package.json");
  }
  // Strict: exceptions on, no callback, no comments.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, true, false);

  name = GetJsonString(root, "name", "");
  id = GetJsonString(root, "id", "");
  main = GetJsonString(root, "main", "index.html");
  app_icon = GetJsonString(root, "app-icon", "");
  enable_devtools = GetJsonBool(root, "enable-devtools", true);
  in_process_gpu = GetJsonBool(root, "in-process-gpu", false);
  cross_origin_isolated = GetJsonBool(root, "cross-origin-isolated", false);
  if (root.is_object()) {
    hardware_acceleration = ReadHardwareAcceleration(root);
    memory_limit_mb = ReadMemoryLimit(root);
  }

  // Inserting access: a null root becomes an object; any root that is neither
  // object nor null throws a type error here.
  const nlohmann::json& window = root["window"];
  window_title = GetJsonString(window, "title", "");
  window_width = GetJsonInt(window, "width", 854);
  window_height = GetJsonInt(window, "height", 480);
  window_icon = GetJsonString(window, "window-icon", "");
  start_up_fullscreen = GetJsonBool(window, "start-up-fullscreen", false);
}
