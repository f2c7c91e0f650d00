#ifndef TOOLS_APPPACK_SDK_PROGRAMS_H_
#define TOOLS_APPPACK_SDK_PROGRAMS_H_

#include <string>
#include <vector>

// The SDK package's program folders: <root>/<arch>/ holds linux-shell and
// webext/ built for that Debian architecture.
constexpr char kSdkName[] = "linux-shell-sdk";

// The root beside this apppack: <its folder>/../lib/linux-shell-sdk/, so
// that an SDK unpacked anywhere finds its own programs. Ends in "/".
std::string DefaultSdkRoot();

// The architectures whose program |sdk_root| holds, sorted.
std::vector<std::string> HeldArchs(const std::string& sdk_root);

// The program folder for |arch| (ending in "/"). Throws PackError naming the
// architectures the SDK holds when it holds no program for |arch|.
std::string SdkProgramFolder(const std::string& sdk_root,
                             const std::string& arch);

#endif  // TOOLS_APPPACK_SDK_PROGRAMS_H_
