#ifndef CEFWRAPPER_PACKAGE_KEYS_H_
#define CEFWRAPPER_PACKAGE_KEYS_H_

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The keys of package.json, named once for linux-shell (PackageConfig) and
// apppack, so that the key both read and the list apppack checks against
// cannot drift apart. The README's table describes each.
namespace package_keys {

// Read by linux-shell, at the top level.
inline constexpr char kName[] = "name";
inline constexpr char kId[] = "id";
inline constexpr char kMain[] = "main";
inline constexpr char kAppIcon[] = "app-icon";
inline constexpr char kInProcessGpu[] = "in-process-gpu";
inline constexpr char kEnableDevtools[] = "enable-devtools";
inline constexpr char kCrossOriginIsolated[] = "cross-origin-isolated";
inline constexpr char kHardwareAcceleration[] = "hardware-acceleration";
inline constexpr char kMemoryLimitMb[] = "memory-limit-mb";
inline constexpr char kWindow[] = "window";

// Read by linux-shell, inside "window".
inline constexpr char kWindowTitle[] = "title";
inline constexpr char kWindowWidth[] = "width";
inline constexpr char kWindowHeight[] = "height";
inline constexpr char kWindowIcon[] = "window-icon";
inline constexpr char kStartUpFullscreen[] = "start-up-fullscreen";

// Read by apppack only: what a Debian package needs.
inline constexpr char kVersion[] = "version";
inline constexpr char kDescription[] = "description";
inline constexpr char kAuthor[] = "author";
inline constexpr char kMaintainer[] = "maintainer";
inline constexpr char kLicense[] = "license";
inline constexpr char kCategories[] = "categories";

}  // namespace package_keys

// A key of a package.json that neither linux-shell nor apppack reads.
struct UnknownPackageKey {
  std::string object;  // "" at the top level, else the enclosing key
  std::string name;
};

// The unknown keys of |root| (the parsed package.json), at the top level and
// inside "window", each level sorted by name. npm's own keys count as known:
// an app's package.json is often npm's too.
std::vector<UnknownPackageKey> UnknownPackageKeys(const nlohmann::json& root);

#endif  // CEFWRAPPER_PACKAGE_KEYS_H_
