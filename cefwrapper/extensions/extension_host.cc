// The host interface an extension calls (WrapperExtHost), implemented by its
// LoadedExtension record over the tables of the manager that owns it. Apart
// from the record itself, so that the record does not depend on its manager.

#include "cefwrapper/extensions/loaded_extension.h"

#include <cstdio>
#include <exception>
#include <mutex>

#include <nlohmann/json.hpp>

#include "cefwrapper/extensions/extension_manager.h"
#include "cefwrapper/json_util.h"

LoadedExtension::LoadedExtension(ExtensionManager* manager,
                                 const std::string& path)
    : manager_(manager), path_(path) {}

LoadedExtension::~LoadedExtension() = default;

// Claims an id in the manager's table for this extension. False means the id was refused or
// already taken; an exception also ends as false instead of reaching the extension.
bool LoadedExtension::RegisterComponent(const char* componentId) {
  if (!componentId) {
    fprintf(stderr, "Error: extension '%s' registered a null component id\n",
            path_.c_str());
    return false;
  }
  try {
    const std::string id(componentId);
    // An id that is not UTF-8 could never be written into a page message.
    if (!IsValidUtf8(id)) {
      fprintf(stderr,
              "Error: extension '%s' registered a component id that is not "
              "valid UTF-8\n",
              path_.c_str());
      return false;
    }
    std::lock_guard<std::mutex> lock(manager_->lock_);
    // emplace leaves an existing entry alone, so the first extension to claim an id keeps it.
    // Check and insertion are one step under the lock, so two threads cannot both win.
    if (!manager_->components_.emplace(id, this).second) {
      return false;
    }
    // Set only after the claim succeeded, so a refused id never appears in outgoing messages.
    component_id_ = id;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Builds one JSON text from the parameters and hands it to the manager's page callback. Any bad
// parameter drops the whole message with a line on stderr; nothing is sent in part.
void LoadedExtension::SendMessage(const char* messageId,
                                  int32_t paramCount,
                                  const WrapperExtParam* params,
                                  double asyncId) {
  auto refuse = [this](const char* why) {
    fprintf(stderr, "Error: dropped a message from extension '%s': %s\n",
            path_.c_str(), why);
  };
  if (!messageId) {
    return refuse("null message id");
  }
  // A null list is fine when the count is 0.
  if (paramCount < 0 || (paramCount > 0 && !params)) {
    return refuse("bad parameter list");
  }
  std::string text;
  try {
    std::string component_id;
    {
      // RegisterComponent writes the id under this lock. Copying it keeps the lock short: the JSON
      // is built without it.
      std::lock_guard<std::mutex> lock(manager_->lock_);
      component_id = component_id_;
    }
    nlohmann::json values = nlohmann::json::object();
    for (int32_t i = 0; i < paramCount; ++i) {
      const WrapperExtParam& param = params[i];
      if (!param.name) {
        return refuse("parameter without a name");
      }
      if (values.contains(param.name)) {
        continue;  // the first parameter of a name wins
      }
      // Indexing inserts the name with a null value, which is what a parameter of an unknown type
      // keeps.
      nlohmann::json& value = values[param.name];
      switch (param.value.type) {
        case Boolean:
          value = param.value.number != 0.0;
          break;
        case Number:
          // Stored as a floating-point number, so 5 is written as 5.0; JSON has no NaN or
          // infinity, and the library writes null for them.
          value = param.value.number;
          break;
        case String:
          if (!param.value.text) {
            return refuse("string parameter without text");
          }
          value = param.value.text;
          break;
        default:
          break;  // stays null
      }
    }
    nlohmann::json message = {
        {"type", "extension-message"}, {"componentId", component_id},
        {"messageId", messageId},      {"asyncId", asyncId},
        {"params", std::move(values)},
    };
    // dump throws type_error on text that is not UTF-8, whether it came from the message id, a
    // parameter name or a string value. That is why none of them is checked earlier.
    text = message.dump();  // compact, keys sorted, raw UTF-8; strict
  } catch (const nlohmann::json::type_error&) {
    return refuse("text is not valid UTF-8");
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
  // Called after lock_ is released, so the callback does not run under it. The pointer is good
  // only until this function returns.
  manager_->send_to_page_(text.c_str());
}

// Names the extension by its file path, which is known from construction on, before any component
// id is registered.
void LoadedExtension::ReportNullName(const char* operation) const {
  fprintf(stderr, "Error: extension '%s' called %s without a name\n",
          path_.c_str(), operation);
}

// The pointer leads into the manager's own string, as in the two getters below: the extension must
// not free it, and it holds only while that string is unchanged.
const char* LoadedExtension::GetExecutableDir() {
  return manager_->executable_dir_.c_str();
}

const char* LoadedExtension::GetWwwDir() {
  return manager_->www_dir_.c_str();
}

const char* LoadedExtension::GetDataDir() {
  return manager_->data_dir_.c_str();
}

void LoadedExtension::SetInterfaceVersion(int32_t version) {
  // Atomic, so it needs no lock_.
  interface_version_.store(version);
}

// Values live in one table of the manager, so a name set here is seen by every extension of that
// manager, and a later value replaces the earlier one.
void LoadedExtension::SetSharedValue(const char* name, int32_t value) {
  if (!name) {
    return ReportNullName("SetSharedValue");
  }
  try {
    std::lock_guard<std::mutex> lock(manager_->lock_);
    manager_->shared_values_[name] = value;
  } catch (const std::exception&) {
  }
}

int32_t LoadedExtension::GetSharedValue(const char* name) {
  if (!name) {
    ReportNullName("GetSharedValue");
    return 0;
  }
  try {
    std::lock_guard<std::mutex> lock(manager_->lock_);
    auto it = manager_->shared_values_.find(name);
    // A missing name reads as 0, just like a stored 0. find is used because indexing would add the
    // name to the table.
    return it == manager_->shared_values_.end() ? 0 : it->second;
  } catch (const std::exception&) {
    return 0;
  }
}

void LoadedExtension::RemoveSharedValue(const char* name) {
  if (!name) {
    return ReportNullName("RemoveSharedValue");
  }
  try {
    std::lock_guard<std::mutex> lock(manager_->lock_);
    // Erasing a name that is not there does nothing; afterwards GetSharedValue gives 0 for it.
    manager_->shared_values_.erase(name);
  } catch (const std::exception&) {
  }
}
