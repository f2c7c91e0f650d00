#ifndef CEFWRAPPER_EXTENSIONS_LOADED_EXTENSION_H_
#define CEFWRAPPER_EXTENSIONS_LOADED_EXTENSION_H_

#include <atomic>
#include <cstdint>
#include <string>

#include "cefwrapper/extensions/wrapper_extension.h"

class ExtensionManager;

// One extension file being loaded or loaded. The record's address is the host
// pointer its extension receives; its host methods are in extension_host.cc.
// Host calls never throw into the extension: bad arguments are refused with
// one "Error: " line on standard error.
//
// Threading: the host methods may be called from any thread until the
// extension's Destroy has returned (see wrapper_extension.h); everything else
// runs on the main thread, under the ExtensionManager.
class LoadedExtension final : public WrapperExtHost {
 public:
  LoadedExtension(ExtensionManager* manager, const std::string& path);
  ~LoadedExtension();

  // WrapperExtHost methods:
  bool RegisterComponent(const char* componentId) override;
  void SendMessage(const char* messageId,
                   int32_t paramCount,
                   const WrapperExtParam* params,
                   double asyncId) override;
  const char* GetExecutableDir() override;
  const char* GetWwwDir() override;
  const char* GetDataDir() override;
  void SetInterfaceVersion(int32_t version) override;
  void SetSharedValue(const char* name, int32_t value) override;
  int32_t GetSharedValue(const char* name) override;
  void RemoveSharedValue(const char* name) override;

  void ReportNullName(const char* operation) const;

  ExtensionManager* manager_;  // owns this record; outlives it
  std::string path_;
  void* library_handle_ = nullptr;  // owned; dlclose'd by the manager
  // Set by the extension from any thread, read by the manager after the scan.
  std::atomic<int32_t> interface_version_{1};
  // Owned by the extension until its Destroy; main thread only.
  WrapperExtension* extension_ = nullptr;
  // The latest registered id; guarded by the manager's lock_.
  std::string component_id_;
};

#endif  // CEFWRAPPER_EXTENSIONS_LOADED_EXTENSION_H_
