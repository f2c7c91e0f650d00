/*
 * Scans the executable's folder for extension libraries, opens each with dlopen and turns page
 * messages into OnMessage calls on the extension that registered the component id. LoadExtensions
 * fills extensions_ and UnloadExtensions empties it; the calls in between use extension_ without a
 * null check, because only records whose WrapperExtInit returned an object are kept. components_
 * holds bare pointers to those records, so its entries must be gone before the records are freed.
 */
#include "cefwrapper/extensions/extension_manager.h"

#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cefwrapper/extensions/extension_file_name.h"
#include "cefwrapper/json_util.h"

namespace {

// dlerror returns null when no error is pending, for example when a symbol exists but its address
// is null. The fallback keeps a null out of the "%s" of the callers.
const char* DlErrorText() {
  const char* text = dlerror();
  return text ? text : "(unknown error)";
}

}  // namespace

ExtensionManager::ExtensionManager(const std::string& executable_dir,
                                   const std::string& www_dir,
                                   const std::string& data_dir,
                                   SendToPageFunction send_to_page)
    : executable_dir_(executable_dir),
      www_dir_(www_dir),
      data_dir_(data_dir),
      send_to_page_(send_to_page) {}

// Records are freed without Destroy or dlclose: UnloadExtensions comes first.
ExtensionManager::~ExtensionManager() = default;

void ExtensionManager::LoadExtensions() {
  DIR* dir = opendir(executable_dir_.c_str());
  if (!dir) {
    fprintf(stderr, "Error opening directory: %s\n", strerror(errno));
    return;
  }
  while (struct dirent* entry = readdir(dir)) {
    // Some file systems report no entry type, so DT_UNKNOWN passes and is judged by name and
    // dlopen. Symbolic links are skipped.
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) {
      continue;
    }
    if (!IsExtensionFileName(entry->d_name)) {
      continue;
    }
    // The parts are joined without a separator, so executable_dir_ must end in a slash:
    // "/opt/app/" and "a.ext.so" give "/opt/app/a.ext.so".
    auto record = std::make_unique<LoadedExtension>(
        this, executable_dir_ + entry->d_name);
    if (LoadOne(record.get())) {
      extensions_.push_back(std::move(record));
    } else {
      UnloadOne(record.get());
      // Ids registered before a refusal must not point at a freed record.
      ForgetComponents(record.get());
    }
  }
  closedir(dir);

  // A second pass, so that an extension told here can count on the others having run
  // WrapperExtInit. A record left at the default version 1 is not called.
  for (auto& record : extensions_) {
    if (record->interface_version_.load() > 1) {
      record->extension_->OnExtensionsLoaded();
    }
  }
}

// On failure the record keeps whatever was obtained so far, such as an open library whose
// extension refused; the caller must pass it to UnloadOne.
bool ExtensionManager::LoadOne(LoadedExtension* record) {
  record->library_handle_ = dlopen(record->path_.c_str(), RTLD_LAZY);
  if (!record->library_handle_) {
    fprintf(stderr, "Error loading '%s': %s\n", record->path_.c_str(),
            DlErrorText());
    return false;
  }
  dlerror();  // clear any earlier error before the lookup
  auto init = reinterpret_cast<WrapperExtInitFunction>(
      dlsym(record->library_handle_, "WrapperExtInit"));
  if (!init) {
    fprintf(stderr, "Error loading symbol 'WrapperExtInit': %s\n",
            DlErrorText());
    return false;
  }
  record->extension_ = init(record);
  return record->extension_ != nullptr;
}

// Destroy comes before dlclose because its code lives in the library. The null checks let
// half-loaded records through, and the resets make a second call do nothing.
void ExtensionManager::UnloadOne(LoadedExtension* record) {
  if (record->extension_) {
    record->extension_->Destroy();
    record->extension_ = nullptr;
  }
  if (record->library_handle_) {
    dlclose(record->library_handle_);
    record->library_handle_ = nullptr;
  }
}

void ExtensionManager::ForgetComponents(const LoadedExtension* record) {
  std::lock_guard<std::mutex> lock(lock_);
  // One record may own several ids, so the scan goes on after a match; erase returns the next
  // valid iterator.
  for (auto it = components_.begin(); it != components_.end();) {
    if (it->second == record) {
      it = components_.erase(it);
    } else {
      ++it;
    }
  }
}

void ExtensionManager::NotifyHostReady() {
  for (auto& record : extensions_) {
    record->extension_->OnHostReady();
  }
}

void ExtensionManager::HandleExtensionMessage(const nlohmann::json& message) {
  if (!message.is_object()) {
    return;
  }
  const std::string component_id = GetJsonString(message, "componentId", "");
  LoadedExtension* record = nullptr;
  {
    // The lock ends with this block: std::mutex is not recursive, so an extension registering an
    // id from inside OnMessage would deadlock if it were still held.
    std::lock_guard<std::mutex> lock(lock_);
    auto component = components_.find(component_id);
    if (component == components_.end()) {
      return;
    }
    // Records live until UnloadExtensions, which runs on this thread.
    record = component->second;
  }
  const std::string message_id = GetJsonString(message, "messageId", "");
  if (component_id.empty() || message_id.empty()) {
    return;
  }
  double async_id = -1.0;
  auto async = message.find("asyncId");
  if (async != message.end() && async->is_number()) {
    async_id = async->get<double>();
  }
  auto params = message.find("params");
  // A message without a "params" array is dropped, while an empty array is delivered with count 0.
  if (params == message.end() || !params->is_array()) {
    return;
  }

  // Host-owned copies, valid for the duration of OnMessage only.
  std::vector<std::string> texts;
  // Reserving for the worst case keeps texts from reallocating, which would move the strings and
  // leave earlier value.text pointers dangling.
  texts.reserve(params->size());
  // Each value starts as Null, and nested objects, arrays and JSON nulls stay so: [true, "a", {}]
  // arrives as Boolean 1.0, String "a", Null.
  std::vector<WrapperExtValue> values(params->size(),
                                      WrapperExtValue{Null, 0.0, nullptr});
  for (size_t i = 0; i < params->size(); ++i) {
    const nlohmann::json& element = (*params)[i];
    WrapperExtValue& value = values[i];
    if (element.is_boolean()) {
      value.type = Boolean;
      value.number = element.get<bool>() ? 1.0 : 0.0;
    } else if (element.is_number()) {
      value.type = Number;
      value.number = element.get<double>();
    } else if (element.is_string()) {
      value.type = String;
      texts.push_back(element.get<std::string>());
      value.text = texts.back().c_str();
    }
  }
  record->extension_->OnMessage(
      message_id.c_str(), static_cast<int32_t>(values.size()),
      values.empty() ? nullptr : values.data(), async_id);
}

std::vector<std::string> ExtensionManager::GetRegisteredComponentIds() const {
  std::lock_guard<std::mutex> lock(lock_);
  std::vector<std::string> ids;
  ids.reserve(components_.size());
  for (const auto& component : components_) {
    ids.push_back(component.first);
  }
  return ids;
}

// The table is cleared after the Destroy calls, since an extension may still use its host until
// Destroy returns, and before the records its pointers refer to are freed.
void ExtensionManager::UnloadExtensions() {
  for (auto& record : extensions_) {
    UnloadOne(record.get());
  }
  {
    std::lock_guard<std::mutex> lock(lock_);
    components_.clear();
  }
  extensions_.clear();
}
