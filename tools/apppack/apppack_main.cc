// apppack: makes a ready app folder, a tarball or a Debian package from an
// app folder and an installed linux-shell of any architecture.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/apppack/app_packager.h"

namespace {

int Usage() {
  fputs(
      "usage: apppack [--folder] [--tar] [--deb] [--keep-www] "
      "[--output <folder>] <app-folder> <program-folder>\n"
      "  <app-folder>      package.json, www/ or assets.dat, *.ext.so, icons\n"
      "  <program-folder>  an installed linux-shell (cmake --install "
      "--strip)\n"
      "  --folder          the ready app folder <id>-<version>-<arch>/\n"
      "  --tar             <id>-<version>-<arch>.tar.gz of that folder\n"
      "  --deb             <package>_<version>_<arch>.deb\n"
      "  --keep-www        copy www/ as loose files instead of packing it "
      "into assets.dat\n"
      "  --output          where the outputs go (default: the current "
      "folder)\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  PackRequest request;
  request.output_dir = ".";
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folder") {
      request.make_folder = true;
    } else if (arg == "--tar") {
      request.make_tarball = true;
    } else if (arg == "--deb") {
      request.make_deb = true;
    } else if (arg == "--keep-www") {
      request.keep_www = true;
    } else if (arg == "--output" && i + 1 < argc) {
      request.output_dir = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage();
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.size() != 2 ||
      !(request.make_folder || request.make_tarball || request.make_deb)) {
    return Usage();
  }
  request.app_dir = folders[0];
  request.program_dir = folders[1];
  return PackApp(request, stdout, stderr);
}
