#include "cefwrapper/package_config.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "cefwrapper/json_util.h"
#include "cefwrapper/package_keys.h"

namespace {

// Read strictly, unlike the older keys: a wrong GPU or memory setting shows
// only on the board (as a blank window or a killed page), so it is refused
// where the developer sees it. Absent or null means the default.
std::string ReadHardwareAcceleration(const nlohmann::json& root) {
  const auto it = root.find(package_keys::kHardwareAcceleration);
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
  const auto it = root.find(package_keys::kMemoryLimitMb);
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

  name = GetJsonString(root, package_keys::kName, "");
  id = GetJsonString(root, package_keys::kId, "");
  main = GetJsonString(root, package_keys::kMain, "index.html");
  app_icon = GetJsonString(root, package_keys::kAppIcon, "");
  enable_devtools = GetJsonBool(root, package_keys::kEnableDevtools, true);
  in_process_gpu = GetJsonBool(root, package_keys::kInProcessGpu, false);
  cross_origin_isolated =
      GetJsonBool(root, package_keys::kCrossOriginIsolated, false);
  if (root.is_object()) {
    hardware_acceleration = ReadHardwareAcceleration(root);
    memory_limit_mb = ReadMemoryLimit(root);
  }

  // Inserting access: a null root becomes an object; any root that is neither
  // object nor null throws a type error here.
  const nlohmann::json& window = root[package_keys::kWindow];
  window_title = GetJsonString(window, package_keys::kWindowTitle, "");
  window_width = GetJsonInt(window, package_keys::kWindowWidth, 854);
  window_height = GetJsonInt(window, package_keys::kWindowHeight, 480);
  window_icon = GetJsonString(window, package_keys::kWindowIcon, "");
  start_up_fullscreen =
      GetJsonBool(window, package_keys::kStartUpFullscreen, false);
}
