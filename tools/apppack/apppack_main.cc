// apppack: makes a ready app folder, a tarball or a Debian package from an
// app folder and an installed linux-shell of any architecture (a program
// folder, or the SDK's programs by --arch), and publishes packages to a
// signed apt repository.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/apppack/app_packager.h"
#include "tools/apppack/apppack_args.h"
#include "tools/apppack/apt_source.h"
#include "tools/apppack/pack_error.h"
#include "tools/apppack/repo_publisher.h"
#include "tools/apppack/sdk_programs.h"
#include "tools/apppack/signing_key.h"

namespace {

// Returns 2 so that a caller can tell a command line that was refused from the 1 that Pack returns
// when its preparation fails. The text goes to stderr, which leaves stdout empty for scripts that
// read it.
int Usage(const std::string& error) {
  fprintf(stderr, "apppack: %s\n", error.c_str());
  fputs(
      "usage: apppack [--folder] [--tar] [--deb] [--keep-www] "
      "[--output <folder>]\n"
      "               [--with-sources --key <key-id> --url <url>]\n"
      "               <app-folder> (<program-folder> | --arch <arch>...)\n"
      "       apppack --publish <repo-folder> --key <key-id> --url <url> "
      "<file.deb>...\n"
      "       apppack --version\n"
      "  <app-folder>      package.json, www/ or assets.dat, *.ext.so, icons\n"
      "  <program-folder>  an installed linux-shell (cmake --install "
      "--strip)\n"
      "  --arch            amd64, armhf or arm64: the SDK's program for it "
      "(repeat\n"
      "                    for several packages in one run)\n"
      "  --folder          the ready app folder <id>-<version>-<arch>/\n"
      "  --tar             <id>-<version>-<arch>.tar.gz of that folder\n"
      "  --deb             <package>_<version>_<arch>.deb\n"
      "  --keep-www        copy www/ as loose files instead of packing it "
      "into assets.dat\n"
      "  --output          where the outputs go (default: the current "
      "folder)\n"
      "  --with-sources    the .deb adds the repository at <url>, signed by "
      "<key-id>,\n"
      "                    to apt, so that players get updates with apt "
      "upgrade\n"
      "  --publish         add .deb files to the flat apt repository in "
      "<repo-folder>,\n"
      "                    signed with your gpg key <key-id>; players find "
      "it at <url>\n",
      stderr);
  return 2;
}

// Everything the requests need is gathered inside the try block before the first package is made,
// so a missing program, a bad URL or an unusable key ends the run with 1 and no output from
// PackApp. The packing loop comes after it.
int Pack(const ApppackCommand& command) {
  std::vector<PackRequest> requests;
  try {
    requests = PackRequestsFor(command, DefaultSdkRoot());
    if (command.with_sources) {
      CheckRepositoryUrl(command.publish.url);
      // The key is looked up and exported once, ahead of the loop, and every architecture's
      // request receives the same URL and the same keyring bytes.
      const std::string keyring =
          ExportPublicKey(SigningKeyFingerprint(command.publish.key));
      for (PackRequest& request : requests) {
        request.apt_url = command.publish.url;
        request.apt_keyring = keyring;
      }
    }
  } catch (const PackError& e) {
    fprintf(stderr, "apppack: %s\n", e.what());
    return 1;
  }
  // Requests run in the order PackRequestsFor returned them, and the first nonzero code ends the
  // run as the exit code. With three architectures and a failure on the second, the first has
  // already been packed and the third is not attempted.
  for (const PackRequest& request : requests) {
    const int code = PackApp(request, stdout, stderr);
    if (code != 0) {
      return code;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  ApppackCommand command;
  std::string error;
  // The range starts at argv + 1 to leave out the program name, so "apppack --version" reaches the
  // parser as a single argument.
  if (!ParseApppackArgs(std::vector<std::string>(argv + 1, argv + argc),
                        &command, &error)) {
    return Usage(error);
  }
  switch (command.action) {
    case ApppackCommand::Action::kVersion:
      printf("apppack %s\n", APPSHELL_VERSION);
      return 0;
    case ApppackCommand::Action::kPublish:
      return PublishDebs(command.publish, stdout, stderr);
    // Packing leaves the switch and runs below, while the other two actions return from inside it.
    case ApppackCommand::Action::kPack:
      break;
  }
  return Pack(command);
}
