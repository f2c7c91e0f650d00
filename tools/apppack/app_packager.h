#ifndef TOOLS_APPPACK_APP_PACKAGER_H_
#define TOOLS_APPPACK_APP_PACKAGER_H_

#include <cstdio>
#include <string>

// What the user asked apppack for. Folder paths need not end in "/".
struct PackRequest {
  std::string app_dir;
  std::string program_dir;
  std::string output_dir;
  bool make_folder = false;
  bool make_tarball = false;
  bool make_deb = false;
  bool keep_www = false;
  // When set, the program must be built for this architecture.
  std::string expected_arch;
  // When |apt_url| is set, the .deb also brings the repository at that URL
  // and its key |apt_keyring| (see AddAptSourceToDebTree).
  std::string apt_url;
  std::string apt_keyring;
};

// Makes the requested outputs in |output_dir|:
//   <id>[-<version>]-<arch>/         the ready app folder
//   <id>[-<version>]-<arch>.tar.gz   that folder as a tarball
//   <package>_<version>_<arch>.deb   the app under /opt/<package>/, with a
//                                    launcher, a desktop entry and its icon
// Everything is made in a temporary folder inside |output_dir| and renamed
// into place at the end, so no output is ever half-written. Each output's
// path goes to |out|, warnings and the error line to |err|. Returns the exit
// code: 0, or 1 after one "apppack: " error line.
int PackApp(const PackRequest& request, FILE* out, FILE* err);

#endif  // TOOLS_APPPACK_APP_PACKAGER_H_
