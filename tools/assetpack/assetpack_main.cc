// assetpack: makes, lists, verifies and extracts assets.dat bundles.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/assetpack/bundle_commands.h"
#include "tools/assetpack/bundle_writer.h"

namespace {

// Exit code 2 marks a wrong command line, apart from the 1 of a command that failed and the
// kExitNoDigests of verify.
int Usage() {
  fputs(
      "usage: assetpack pack <www-folder> <assets.dat>\n"
      "       assetpack list <assets.dat>\n"
      "       assetpack verify [--require-digests] <assets.dat>\n"
      "       assetpack extract <assets.dat> <folder>\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    return Usage();
  }
  const std::string command = argv[1];
  if (command == "pack" && argc == 4) {
    // PackFolder reports failure by throwing, while the other commands print their own errors and
    // return an exit code, so only this call needs the handler.
    try {
      PackFolder(argv[2], argv[3], stderr);
      return 0;
    } catch (const std::exception& e) {
      fprintf(stderr, "assetpack: %s\n", e.what());
      return 1;
    }
  }
  if (command == "list" && argc == 3) {
    return ListBundle(argv[2], stdout, stderr);
  }
  if (command == "verify" && argc == 3) {
    return VerifyBundle(argv[2], false, stdout, stderr);
  }
  // The option is accepted only ahead of the path: "verify assets.dat --require-digests" matches
  // no branch and ends in Usage().
  if (command == "verify" && argc == 4 &&
      strcmp(argv[2], "--require-digests") == 0) {
    return VerifyBundle(argv[3], true, stdout, stderr);
  }
  if (command == "extract" && argc == 4) {
    return ExtractBundle(argv[2], argv[3], stderr);
  }
  return Usage();
}
