#ifndef CEFWRAPPER_PACKAGE_CONFIG_H_
#define CEFWRAPPER_PACKAGE_CONFIG_H_

#include <cstdint>
#include <stdexcept>
#include <string>

// A package.json value that the program cannot run with. what() is the
// sentence for the "Error: " line.
class PackageValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings of package.json, read once at start-up. main() owns the one
// instance; WrapperApp borrows it for the whole run.
struct PackageConfig {
  PackageConfig();

  // Fills the fields from the text of package.json. Throws when the text is
  // empty, is not strict JSON, or its root is neither an object nor null;
  // throws PackageValueError for a value that is out of its allowed range.
  void Parse(const std::string& text);

  std::string name;
  std::string id;
  std::string main;
  std::string app_icon;
  bool in_process_gpu;
  bool enable_devtools;
  // "cross-origin-isolated": app:// answers carry the headers that make the
  // app's pages cross-origin isolated (SharedArrayBuffer for threads).
  bool cross_origin_isolated;
  // "hardware-acceleration": "auto", "on" or "off".
  std::string hardware_acceleration;
  // "memory-limit-mb": the page's memory limit in MB; 0 when not set (the
  // program derives one from the machine's memory).
  int32_t memory_limit_mb;
  std::string window_title;
  int32_t window_width;
  int32_t window_height;
  std::string window_icon;
  bool start_up_fullscreen;
};

#endif  // CEFWRAPPER_PACKAGE_CONFIG_H_
