/*
 * Finds the program folder for an architecture by listing the SDK root, where a subfolder counts
 * if it holds a regular file linux-shell and its name is taken as the architecture. The lookup and
 * its error messages both rest on that listing.
 */
#include "tools/apppack/sdk_programs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cefwrapper/path_util.h"
#include "tools/apppack/app_folder.h"
#include "tools/apppack/pack_error.h"

namespace fs = std::filesystem;

std::string DefaultSdkRoot() {
  const std::string exe_dir = GetExecutableDirectory();
  if (exe_dir.empty()) {
    return std::string("/usr/lib/") + kSdkName + "/";
  }
  // "<prefix>/bin/" to "<prefix>/lib/<sdk>/".
  const fs::path prefix = fs::path(exe_dir).parent_path().parent_path();
  // From /opt/x/bin/ the first parent_path drops only the trailing slash and the second drops bin,
  // which gives /opt/x/lib/linux-shell-sdk/.
  return (prefix / "lib" / kSdkName).string() + "/";
}

std::vector<std::string> HeldArchs(const std::string& sdk_root) {
  std::vector<std::string> archs;
  std::error_code error;
  // A root that is missing or unreadable ends the loop at once and gives an empty list.
  for (fs::directory_iterator it(sdk_root, error), end; !error && it != end;
       it.increment(error)) {
    // Kept apart from |error|, so that one unreadable entry does not end the listing.
    std::error_code file_error;
    if (fs::is_regular_file(it->path() / "linux-shell", file_error)) {
      archs.push_back(it->path().filename().string());
    }
  }
  std::sort(archs.begin(), archs.end());
  return archs;
}

std::string SdkProgramFolder(const std::string& sdk_root,
                             const std::string& arch) {
  const std::vector<std::string> held = HeldArchs(sdk_root);
  // Only a name from the listing becomes a path: "--arch ../x" finds none.
  if (std::find(held.begin(), held.end(), arch) != held.end()) {
    return AsFolder(sdk_root) + arch + "/";
  }
  if (held.empty()) {
    throw PackError("no program for " + arch + ": '" + AsFolder(sdk_root) +
                    "' holds none (install the " + kSdkName +
                    " package, or give a program folder)");
  }
  std::string names;
  for (size_t i = 0; i < held.size(); ++i) {
    // Three names become "amd64, arm64 and i386": nothing before the first, a comma before the
    // second, "and" before the last.
    names += (i == 0 ? "" : i + 1 < held.size() ? ", " : " and ") + held[i];
  }
  throw PackError("the SDK holds no program for " + arch + "; it holds " +
                  names + " (in '" + AsFolder(sdk_root) + "')");
}
