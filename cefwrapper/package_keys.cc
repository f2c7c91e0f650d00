/*
 * Reports the keys of a parsed package.json that are on none of the lists here, which brings
 * misspelt settings to light. UnknownPackageKeys checks the top level against two lists and the
 * members of "window" against a third, with Listed doing each comparison.
 */
#include "cefwrapper/package_keys.h"

#include <algorithm>
#include <iterator>

namespace {

namespace k = package_keys;

// A key added to package_keys must be added here or to kWindowKeys too, or it is reported as
// unknown.
const char* const kTopLevelKeys[] = {
    k::kName,
    k::kId,
    k::kMain,
    k::kAppIcon,
    k::kInProcessGpu,
    k::kEnableDevtools,
    k::kCrossOriginIsolated,
    k::kHardwareAcceleration,
    k::kMemoryLimitMb,
    k::kWindow,
    k::kVersion,
    k::kDescription,
    k::kAuthor,
    k::kMaintainer,
    k::kLicense,
    k::kCategories,
};

const char* const kWindowKeys[] = {
    k::kWindowTitle, k::kWindowWidth,       k::kWindowHeight,
    k::kWindowIcon,  k::kStartUpFullscreen,
};

// npm's package.json fields that neither program reads; warning about them
// would only be noise for apps that are npm packages too.
const char* const kNpmKeys[] = {
    "browser",
    "bin",
    "bugs",
    "bundleDependencies",
    "bundledDependencies",
    "config",
    "contributors",
    "cpu",
    "dependencies",
    "devDependencies",
    "directories",
    "engines",
    "exports",
    "files",
    "funding",
    "homepage",
    "imports",
    "keywords",
    "man",
    "module",
    "optionalDependencies",
    "os",
    "overrides",
    "packageManager",
    "peerDependencies",
    "peerDependenciesMeta",
    "private",
    "publishConfig",
    "repository",
    "scripts",
    "type",
    "types",
    "workspaces",
};

// N is deduced from the array, so the lists need no separate count. As key is a std::string, find
// compares text, not pointers, and case matters.
template <size_t N>
bool Listed(const char* const (&keys)[N], const std::string& key) {
  return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

}  // namespace

std::vector<UnknownPackageKey> UnknownPackageKeys(const nlohmann::json& root) {
  std::vector<UnknownPackageKey> unknown;
  if (!root.is_object()) {
    return unknown;
  }
  for (const auto& [key, value] : root.items()) {
    if (!Listed(kTopLevelKeys, key) && !Listed(kNpmKeys, key)) {
      unknown.push_back({"", key});
    }
  }
  const auto window = root.find(k::kWindow);
  // A "window" that is not an object adds nothing. {"windw": 1, "window": {"widht": 2}} yields
  // {"", "windw"} and {"window", "widht"}.
  if (window != root.end() && window->is_object()) {
    for (const auto& [key, value] : window->items()) {
      if (!Listed(kWindowKeys, key)) {
        unknown.push_back({k::kWindow, key});
      }
    }
  }
  return unknown;
}
