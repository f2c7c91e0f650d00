#include "cefwrapper/package_config.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "cefwrapper/json_util.h"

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

  name = GetJsonString(root, "name", "");
  id = GetJsonString(root, "id", "");
  main = GetJsonString(root, "main", "index.html");
  app_icon = GetJsonString(root, "app-icon", "");
  enable_devtools = GetJsonBool(root, "enable-devtools", true);
  in_process_gpu = GetJsonBool(root, "in-process-gpu", false);
  cross_origin_isolated = GetJsonBool(root, "cross-origin-isolated", false);

  // Inserting access: a null root becomes an object; any root that is neither
  // object nor null throws a type error here.
  const nlohmann::json& window = root["window"];
  window_title = GetJsonString(window, "title", "");
  window_width = GetJsonInt(window, "width", 854);
  window_height = GetJsonInt(window, "height", 480);
  window_icon = GetJsonString(window, "window-icon", "");
  start_up_fullscreen = GetJsonBool(window, "start-up-fullscreen", false);
}
