#ifndef TOOLS_APPPACK_APP_MANIFEST_H_
#define TOOLS_APPPACK_APP_MANIFEST_H_

#include <string>
#include <vector>

#include "cefwrapper/package_config.h"
#include "cefwrapper/package_keys.h"

// What apppack needs of an app's package.json: the program's own settings,
// read with the program's own parser, plus the keys only packaging uses.
struct AppManifest {
  PackageConfig config;
  std::string version;      // "version"; empty when absent
  std::string description;  // "description"; empty when absent
  // Who answers for the package: "maintainer", else "author"; each a string
  // "Name <mail> (url)" as npm writes it, or an object with "name" and
  // "email". Empty parts when absent.
  std::string maintainer_key;  // the key they came from; empty when neither
  std::string maintainer_name;
  std::string maintainer_email;
  std::string author_name;  // "author"'s name: who holds the rights
  std::string license;      // "license" (an SPDX expression); empty if absent
  // "categories" (desktop menu categories); {"Game"} when absent.
  std::vector<std::string> categories;
  // Keys neither linux-shell nor apppack reads (typing mistakes, mostly).
  std::vector<UnknownPackageKey> unknown_keys;
};

// Reads |app_dir|/package.json. Throws PackError when it is missing or
// invalid for linux-shell, lacks "name" or "id", or when a packaging key has
// the wrong form.
AppManifest ReadAppManifest(const std::string& app_dir);

// The Debian Maintainer, "Name <mail>", from the manifest of
// |package_json|. Throws PackError, naming the key to write, when there is no
// name or no e-mail address of the form local@domain.name.
std::string DebianMaintainer(const AppManifest& manifest,
                             const std::string& package_json);

// One line per unknown key, "unknown key ... in '<package_json>' ...".
std::vector<std::string> UnknownKeyWarnings(const AppManifest& manifest,
                                            const std::string& package_json);

// The name given to the app's files and folders: the id itself, which must
// be one path component. Throws PackError otherwise.
std::string CheckedFileStem(const std::string& id);

// The Debian package name made from |id|: the id with ASCII letters
// lower-cased. Throws PackError, saying how the name was derived, when that
// is not a valid package name (a-z, 0-9, '+', '-', '.'; starting with a
// letter or digit; at least two characters).
std::string DebianPackageName(const std::string& id);

// The version for file names: "version", which must use only letters,
// digits and ".+~_-". Empty when the app has none. Throws PackError.
std::string CheckedVersion(const std::string& version);

// The Debian version: "version" when it is one (starting with a digit, then
// letters, digits and ".+~-", not ending with "-"), "0" when the app has
// none. Throws PackError.
std::string DebianVersion(const std::string& version);

// The window title when set, else the name: what players see in menus.
std::string DisplayName(const AppManifest& manifest);

#endif  // TOOLS_APPPACK_APP_MANIFEST_H_
