// Arbitrary JSON objects through ExtensionManager::HandleExtensionMessage with
// two real test extensions loaded (components "a" and "b"). Whatever the page
// sends may reach an extension or be dropped, but must never crash, hang or
// leak, and nothing goes back to the page on the page's behalf.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "cefwrapper/extensions/extension_manager.h"
#include "tests/unit/test_util.h"

namespace {

int g_texts_to_page = 0;

void CountTextToPage(const char* text) {
  ++g_texts_to_page;
}

// The package folder and its manager live for the whole run.
struct Package {
  Package() {
    for (const char* name : {"ext_a", "ext_b"}) {
      WriteFile(dir.path() + name + ".ext.so",
                ReadFile(std::string(FIXTURE_DIR) + "/" + name + ".so"));
    }
    manager = std::make_unique<ExtensionManager>(
        dir.path(), dir.path() + "www/", dir.path() + "data/",
        &CountTextToPage);
    manager->LoadExtensions();
    manager->NotifyHostReady();
    if (manager->GetRegisteredComponentIds().size() != 2) {
      abort();
    }
  }
  ~Package() { manager->UnloadExtensions(); }

  TempDir dir;
  std::unique_ptr<ExtensionManager> manager;
};

// Made on the first input; removed (folder and all) when the run ends.
Package* g_package = nullptr;

Package* StartPackage() {
  g_package = new Package();
  atexit([] { delete g_package; });
  return g_package;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Package* package = StartPackage();
  nlohmann::json message = nlohmann::json::parse(data, data + size, nullptr,
                                                 /*allow_exceptions=*/false,
                                                 /*ignore_comments=*/false);
  // The dispatcher hands over only objects whose type is "extension-message".
  if (!message.is_object()) {
    return 0;
  }
  message["type"] = "extension-message";
  package->manager->HandleExtensionMessage(message);
  // The test extensions answer nothing; the host itself never does.
  if (g_texts_to_page != 0) {
    __builtin_trap();
  }
  return 0;
}
