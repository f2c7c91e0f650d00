#ifndef TOOLS_ASSETPACK_BUNDLE_COMMANDS_H_
#define TOOLS_ASSETPACK_BUNDLE_COMMANDS_H_

#include <cstdio>
#include <string>

// The reading commands of assetpack. Each returns the process exit code and
// writes its findings to |out| and its errors, one line each, to |err|.

// One line per entry: name, size and offset, separated by tabs.
int ListBundle(const std::string& bundle, FILE* out, FILE* err);

// Opens the bundle as linux-shell does, then checks each entry that carries
// an XXH64 digest.
int VerifyBundle(const std::string& bundle, FILE* out, FILE* err);

// Writes every entry below |folder|. Refuses the whole bundle, before writing
// anything, when a name could land outside |folder|.
int ExtractBundle(const std::string& bundle,
                  const std::string& folder,
                  FILE* err);

#endif  // TOOLS_ASSETPACK_BUNDLE_COMMANDS_H_
