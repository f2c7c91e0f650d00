#ifndef TOOLS_ASSETPACK_BUNDLE_COMMANDS_H_
#define TOOLS_ASSETPACK_BUNDLE_COMMANDS_H_

#include <cstdio>
#include <string>

// The reading commands of assetpack. Each returns the process exit code and
// writes its findings to |out| and its errors, one line each, to |err|.

// The exit code of "verify --require-digests" for a bundle that is sound but
// has entries without a digest.
constexpr int kExitNoDigests = 3;

// |name| fit for one line of a terminal: backslash, quote, tab, line feed and
// carriage return as "\\", "\'", "\t", "\n", "\r"; other control
// characters (C1 ones included) and bytes that are not UTF-8 as "\xHH".
std::string EscapeName(const std::string& name);

// One line per entry: escaped name, size and offset, separated by tabs.
int ListBundle(const std::string& bundle, FILE* out, FILE* err);

// Opens the bundle as linux-shell does, refuses entries that share bytes,
// then checks each entry that carries an XXH64 digest. Entries without one
// are named in the "ok" line; with |require_digests| they make the exit code
// kExitNoDigests instead of 0.
int VerifyBundle(const std::string& bundle,
                 bool require_digests,
                 FILE* out,
                 FILE* err);

// Writes every entry below |folder|. Refuses the whole bundle, before writing
// anything, when a name could land outside |folder| or entries share bytes.
int ExtractBundle(const std::string& bundle,
                  const std::string& folder,
                  FILE* err);

#endif  // TOOLS_ASSETPACK_BUNDLE_COMMANDS_H_
