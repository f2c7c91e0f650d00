#ifndef TOOLS_APPPACK_APP_FOLDER_H_
#define TOOLS_APPPACK_APP_FOLDER_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/apppack/app_manifest.h"

// The file apppack writes into each ready folder it makes (not into the
// tarball or the package), so that a later run replaces that folder and no
// other. Nothing of an app can take the name: apppack refuses icons of that
// name, and the program reads no such file.
extern const char kReadyFolderMark[];

// Checks that |program_dir| (ending in "/") holds an installed linux-shell:
// the program and its web-process module webext/shell_webext.so, built for
// the same architecture. Returns that Debian architecture. Throws PackError.
std::string CheckProgramFolder(const std::string& program_dir);

// The files of an app folder that go into the ready folder.
struct AppSources {
  std::string dir;   // ends in "/"
  std::string arch;  // the program's Debian architecture
  bool has_bundle = false;
  bool has_www = false;
  std::vector<std::string> extensions;  // *.ext.so file names, sorted
  std::vector<std::string> icons;       // paths package.json names, unique
  std::string desktop_icon;             // "app-icon", else "window-icon"
  std::string desktop_icon_key;         // which of the two it is
  uint32_t desktop_icon_width = 0;
  uint32_t desktop_icon_height = 0;
};

// Checks the app folder against its manifest: www/ or assets.dat present,
// every icon package.json names a PNG file inside the folder, every
// extension built for |arch|. Throws PackError.
AppSources CheckAppSources(const std::string& app_dir,
                           const AppManifest& manifest,
                           const std::string& arch);

// Fills the existing empty folder |target| with the ready app: linux-shell,
// webext/, package.json, assets.dat (packed from www/ with digests, unless
// |keep_www| copies www/ as loose files; an existing assets.dat is copied,
// with a www/ beside it, as the program would serve both), the extensions
// (stripped of their symbols when the architecture's binutils are installed,
// with a warning on |progress| otherwise) and the icons. Throws PackError.
void AssembleAppFolder(const AppSources& app,
                       const std::string& program_dir,
                       const std::string& target,
                       bool keep_www,
                       FILE* progress);

// Copies |source| to |target| with |mode|, creating missing folders (0755).
void CopyFileWithMode(const std::string& source,
                      const std::string& target,
                      unsigned mode);

// Creates |path| and its missing parents with mode 0755 (CreateFolders).
// Throws PackError.
void MakeFolders(const std::string& path);

// |path| ending in "/"; "./" for an empty one.
std::string AsFolder(const std::string& path);

// Writes |bytes| to |path| (replacing it) and gives it |mode|. Throws
// PackError.
void WriteFileWithMode(const std::string& path,
                       const std::string& bytes,
                       unsigned mode = 0644);

// A working folder made inside |parent| (ending in "/"), removed with what is
// left in it, so that an interrupted run leaves nothing half made there.
class StagingFolder {
 public:
  explicit StagingFolder(const std::string& parent);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::string& path() const { return path_; }  // ends in "/"

 private:
  std::string path_;
};

#endif  // TOOLS_APPPACK_APP_FOLDER_H_
