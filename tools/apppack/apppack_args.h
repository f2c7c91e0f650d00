#ifndef TOOLS_APPPACK_APPPACK_ARGS_H_
#define TOOLS_APPPACK_APPPACK_ARGS_H_

#include <string>
#include <vector>

#include "tools/apppack/app_packager.h"
#include "tools/apppack/repo_publisher.h"

// What one apppack command line asks for.
struct ApppackCommand {
  enum class Action { kPack, kPublish, kVersion };
  Action action = Action::kPack;
  // kPack: the outputs and the app folder; |pack.program_dir| is empty when
  // the programs come from the SDK for |archs|.
  PackRequest pack;
  std::vector<std::string> archs;  // --arch, in the order given, each once
  bool with_sources = false;       // the .deb brings its repository
  // kPublish (and kPack with |with_sources|: |key| and |url| only).
  PublishRequest publish;
};

// Parses the arguments after the program name. Returns false, with the
// reason in |error|, for a command line that asks for nothing apppack does.
bool ParseApppackArgs(const std::vector<std::string>& args,
                      ApppackCommand* command,
                      std::string* error);

// One PackRequest per architecture to pack for: the program folder given,
// or each --arch's program from the SDK at |sdk_root|. Every architecture
// is looked up before any is packed. Throws PackError.
std::vector<PackRequest> PackRequestsFor(const ApppackCommand& command,
                                         const std::string& sdk_root);

#endif  // TOOLS_APPPACK_APPPACK_ARGS_H_
