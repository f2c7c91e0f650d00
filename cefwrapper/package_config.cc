#include "cefwrapper/package_config.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "cefwrapper/json_util.h"
#include "cefwrapper/package_keys.h"

PackageConfig::PackageConfig()
    : main("index.html"),
      in_process_gpu(false),
      enable_devtools(true),
      cross_origin_isolated(false),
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
