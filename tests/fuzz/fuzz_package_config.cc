// Arbitrary package.json text: Parse either fills the config or throws.
#include <cstdint>
#include <exception>
#include <string>

#include "cefwrapper/package_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PackageConfig config;
  try {
    config.Parse(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
  }
  return 0;
}
