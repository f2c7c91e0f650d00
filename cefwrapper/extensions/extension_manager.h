#ifndef CEFWRAPPER_EXTENSIONS_EXTENSION_MANAGER_H_
#define CEFWRAPPER_EXTENSIONS_EXTENSION_MANAGER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cefwrapper/extensions/loaded_extension.h"

// Delivers one host-to-page JSON text (NUL-terminated UTF-8).
typedef void (*SendToPageFunction)(const char* text);

// Finds, loads and unloads the *.ext.so extensions beside the executable and
// routes page messages to them.
//
// Threading: LoadExtensions and UnloadExtensions run on the main thread before
// the browser starts and after its loop ends; the rest on the UI thread, which
// is the main thread. The host operations of the records may come from any
// thread of an extension: the tables they share are guarded by lock_, which
// is never held while an extension is called, so an extension may call its
// host from inside any of its callbacks.
class ExtensionManager {
 public:
  ExtensionManager(const std::string& executable_dir,
                   const std::string& www_dir,
                   const std::string& data_dir,
                   SendToPageFunction send_to_page);
  ~ExtensionManager();

  ExtensionManager(const ExtensionManager&) = delete;
  ExtensionManager& operator=(const ExtensionManager&) = delete;

  void LoadExtensions();
  void NotifyHostReady();
  // |message| is a parsed page message of type "extension-message".
  void HandleExtensionMessage(const nlohmann::json& message);
  std::vector<std::string> GetRegisteredComponentIds() const;
  void UnloadExtensions();

 private:
  friend class LoadedExtension;

  bool LoadOne(LoadedExtension* record);
  void UnloadOne(LoadedExtension* record);
  void ForgetComponents(const LoadedExtension* record);

  const std::string executable_dir_;
  const std::string www_dir_;
  const std::string data_dir_;
  const SendToPageFunction send_to_page_;
  // Load order; records never move, their address is the host pointer.
  // Main thread only.
  std::vector<std::unique_ptr<LoadedExtension>> extensions_;
  // Guards components_, shared_values_ and every record's component_id_.
  mutable std::mutex lock_;
  // Component id to the record that registered it (owned by extensions_).
  std::map<std::string, LoadedExtension*> components_;
  std::map<std::string, int32_t> shared_values_;
};

#endif  // CEFWRAPPER_EXTENSIONS_EXTENSION_MANAGER_H_
