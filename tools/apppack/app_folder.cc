/*
 * Checks an installed program and an app folder, then puts both together into a folder that is
 * ready to run. CheckProgramFolder gives the architecture, CheckAppSources holds the app's
 * extensions against it and collects what to copy, and AssembleAppFolder copies from that
 * AppSources without checking again, so the calls must come in this order. Names are appended to
 * folder paths as they are, so a folder must end in '/', which AsFolder sees to.
 */
#include "tools/apppack/app_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "cefwrapper/confined_path.h"
#include "cefwrapper/extensions/extension_file_name.h"
#include "cefwrapper/path_util.h"
#include "tools/apppack/child_process.h"
#include "tools/apppack/elf_arch.h"
#include "tools/apppack/pack_error.h"
#include "tools/apppack/path_within.h"
#include "tools/apppack/png_size.h"
#include "tools/assetpack/bundle_writer.h"
#include "tools/assetpack/folder_scanner.h"

namespace fs = std::filesystem;

namespace {

constexpr char kProgram[] = "linux-shell";
constexpr char kWebextFolder[] = "webext";
constexpr char kWebextModule[] = "webext/shell_webext.so";

// The error_code form does not throw: a path that is missing or cannot be looked at counts as no
// file. Links are followed.
bool IsFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Gives fewer than |size| bytes for a shorter file and none for one that cannot be opened, so the
// length of the result must not be assumed.
std::string ReadHead(const std::string& path, size_t size) {
  std::ifstream in(path, std::ios::binary);
  std::string head(size, '\0');
  in.read(head.data(), head.size());
  head.resize(static_cast<size_t>(in.gcount()));
  return head;
}

// Whether |icon| would take the place of what apppack itself writes into the
// ready folder. Extensions count only beside the program, where it loads them.
bool IsReservedName(const std::string& icon) {
  // For "webext/icon.png" this is "webext", so anything below a reserved folder is refused as
  // well. "art/x.ext.so" gives "art", which differs from the whole name, so the extension rule at
  // the end leaves it alone.
  const std::string top = icon.substr(0, icon.find('/'));
  for (const char* name : {kProgram, kWebextFolder, "package.json",
                           "assets.dat", kReadyFolderMark}) {
    if (top == name) {
      return true;
    }
  }
  return top == icon && IsExtensionFileName(icon);
}

// Checks |icon| and gives its size in pixels.
void CheckIcon(const std::string& app_dir,
               const std::string& key,
               const std::string& icon,
               uint32_t* width,
               uint32_t* height) {
  const std::string quoted = "\"" + icon + "\"";
  // Judged as text before any path is built from it, so a refused name is not looked up on disk.
  if (!IsPlainRelativePath(icon)) {
    throw PackError("the icon " + quoted + " named by \"" + key +
                    "\" must be a relative path inside the app folder");
  }
  if (IsReservedName(icon)) {
    throw PackError("the icon " + quoted + " named by \"" + key +
                    "\" would take the place of a file apppack writes "
                    "(linux-shell, webext/, package.json, assets.dat, "
                    "*.ext.so, " +
                    kReadyFolderMark + "): give it another name");
  }
  const std::string path = app_dir + icon;
  if (!IsFile(path)) {
    throw PackError("the icon " + quoted + " named by \"" + key +
                    "\" is missing in '" + app_dir + "'");
  }
  // Links may lead anywhere, so the file itself must lie in the app folder,
  // as links in www/ must.
  if (!IsPathWithin(ResolvedPath(path), ResolvedPath(app_dir))) {
    throw PackError("the icon " + quoted + " named by \"" + key +
                    "\" leads out of the app folder '" + app_dir +
                    "' through a link");
  }
  // 24 bytes reach just past the height: 8 of signature, 4 of length and 4 of type for the first
  // chunk, then 4 each for width and height.
  if (!ReadPngSize(ReadHead(path, 24), width, height)) {
    throw PackError("the icon '" + path + "' named by \"" + key +
                    "\" is not a PNG file");
  }
}

void CopyTree(const std::string& source, const std::string& target) {
  for (const ScannedFile& file : ScanFolder(source)) {
    CopyFileWithMode(file.path, target + file.name, 0644);
  }
}

// |name| found in a folder of PATH, or empty.
std::string FindOnPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  // <= and not <, so that an empty last entry counts: "/usr/bin:" has 9 characters, the second
  // pass starts at 9, and the empty entry is read as the current folder. An unset PATH is searched
  // as one empty entry.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) {
      end = folders.size();
    }
    const std::string folder = folders.substr(start, end - start);
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

// Players get no use of an extension's symbols, only its size; Debian's
// packages drop them as its tools do (--strip-unneeded keeps the dynamic
// symbols the program looks up).
void StripSymbols(const std::string& file,
                  const std::string& arch,
                  FILE* progress) {
  if (!ElfFileHasSymbolTable(file)) {
    return;
  }
  const std::string triplet = GnuTriplet(arch);
  const std::string tool =
      triplet.empty() ? "" : FindOnPath(triplet + "-strip");
  if (tool.empty()) {
    std::string binutils = "binutils-" + triplet;
    // Debian package names hold no underscore: x86_64-linux-gnu becomes binutils-x86-64-linux-gnu.
    std::replace(binutils.begin(), binutils.end(), '_', '-');
    fprintf(progress,
            "apppack: warning: '%s' keeps its symbols: strip it, or install "
            "%s so that apppack does\n",
            fs::path(file).filename().c_str(), binutils.c_str());
    // Symbols only cost size, so a missing tool gives a warning and packing goes on.
    return;
  }
  // strip rewrites the file in place, so |file| must be the copy, not the app's own extension.
  // "--" keeps a file name from being read as an option.
  RunChecked({tool, "--strip-unneeded", "--remove-section=.comment",
              "--remove-section=.note", "--", file});
}

}  // namespace

const char kReadyFolderMark[] = ".apppack-ready-folder";

void MakeFolders(const std::string& path) {
  std::string reason;
  if (!CreateFolders(path, 0755, &reason)) {
    throw PackError("cannot create '" + path + "': " + reason);
  }
}

std::string AsFolder(const std::string& path) {
  if (path.empty()) {
    // An empty path means the current folder; adding just '/' would give the root.
    return "./";
  }
  return path.back() == '/' ? path : path + "/";
}

void WriteFileWithMode(const std::string& path,
                       const std::string& bytes,
                       unsigned mode) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  // Closed before the check, as buffered bytes may fail to be written only now. A failed open
  // shows in the same check.
  file.close();
  if (!file || chmod(path.c_str(), mode) != 0) {
    throw PackError("cannot write '" + path + "'");
  }
}

StagingFolder::StagingFolder(const std::string& parent) {
  std::string templ = parent + ".apppack-XXXXXX";
  // mkdtemp writes the final name over the X's in |templ|, so path_ is taken from it afterwards.
  // |parent| must end in '/', or the folder would land beside it.
  if (!mkdtemp(templ.data())) {
    throw PackError("cannot create a folder in '" + parent +
                    "': " + strerror(errno));
  }
  path_ = templ + "/";
}

StagingFolder::~StagingFolder() {
  std::error_code error;
  // A destructor must not throw, so errors are dropped here. A folder that is already gone is no
  // error.
  fs::remove_all(path_, error);
}

void CopyFileWithMode(const std::string& source,
                      const std::string& target,
                      unsigned mode) {
  MakeFolders(fs::path(target).parent_path().string());
  std::error_code error;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
  if (error) {
    throw PackError("cannot copy '" + source + "' to '" + target +
                    "': " + error.message());
  }
  // copy_file takes over the source's permissions, which is why the mode is set afterwards.
  chmod(target.c_str(), mode);
}

std::string CheckProgramFolder(const std::string& program_dir) {
  const std::string prefix = "'" + program_dir +
                             "' is not an installed linux-shell (what "
                             "\"cmake --install\" of its build gives): ";
  const std::string program = program_dir + kProgram;
  if (!IsFile(program)) {
    throw PackError(prefix + "it has no linux-shell program");
  }
  const std::string arch = DebianArchOfElfFile(program);
  if (arch.empty()) {
    throw PackError(prefix +
                    "linux-shell in it is not a program for a known "
                    "architecture");
  }
  const std::string module = program_dir + kWebextModule;
  if (!IsFile(module)) {
    throw PackError(prefix + "it has no " + kWebextModule);
  }
  const std::string module_arch = DebianArchOfElfFile(module);
  // |arch| is not empty here, so a module of unknown architecture fails this test as well.
  if (module_arch != arch) {
    throw PackError(
        prefix + kWebextModule + " is built for " +
        (module_arch.empty() ? "no known architecture" : module_arch) +
        ", linux-shell for " + arch);
  }
  return arch;
}

AppSources CheckAppSources(const std::string& app_dir,
                           const AppManifest& manifest,
                           const std::string& arch) {
  AppSources app;
  app.arch = arch;
  app.dir = app_dir;
  app.has_bundle = IsFile(app_dir + "assets.dat");
  app.has_www = IsFolder(app_dir + "www");
  if (!app.has_bundle && !app.has_www) {
    throw PackError("'" + app_dir + "' holds neither www/ nor assets.dat");
  }
  // The order decides the desktop icon: the first icon set wins, so "window-icon" serves only when
  // "app-icon" is empty.
  const std::pair<const char*, std::string> icons[] = {
      {"app-icon", manifest.config.app_icon},
      {"window-icon", manifest.config.window_icon}};
  for (const auto& [key, icon] : icons) {
    if (icon.empty()) {
      continue;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    CheckIcon(app_dir, key, icon, &width, &height);
    // Both keys may name the same file, which is then copied once.
    if (std::find(app.icons.begin(), app.icons.end(), icon) ==
        app.icons.end()) {
      app.icons.push_back(icon);
    }
    if (app.desktop_icon.empty()) {
      app.desktop_icon = icon;
      app.desktop_icon_key = key;
      app.desktop_icon_width = width;
      app.desktop_icon_height = height;
    }
  }
  std::error_code error;
  // increment(error) reports a failure instead of throwing as ++ would. An error ends the loop and
  // is thrown as PackError after it, so a partial list is not returned. Subfolders are not
  // entered.
  for (fs::directory_iterator it(app_dir, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!IsExtensionFileName(name) || !it->is_regular_file()) {
      continue;
    }
    const std::string ext_arch = DebianArchOfElfFile(app_dir + name);
    if (ext_arch != arch) {
      throw PackError("the extension '" + app_dir + name + "' is built for " +
                      (ext_arch.empty() ? "no known architecture" : ext_arch) +
                      ", the program for " + arch);
    }
    app.extensions.push_back(name);
  }
  if (error) {
    throw PackError("cannot list '" + app_dir + "': " + error.message());
  }
  // A folder is listed in no fixed order; sorting makes it the same each time.
  std::sort(app.extensions.begin(), app.extensions.end());
  return app;
}

void AssembleAppFolder(const AppSources& app,
                       const std::string& program_dir,
                       const std::string& target,
                       bool keep_www,
                       FILE* progress) {
  // mkdtemp makes folders only their owner can enter, and |target| may be one.
  chmod(target.c_str(), 0755);
  CopyFileWithMode(program_dir + kProgram, target + kProgram, 0755);
  CopyFileWithMode(program_dir + kWebextModule, target + kWebextModule, 0644);
  CopyFileWithMode(app.dir + "package.json", target + "package.json", 0644);
  try {
    if (app.has_bundle) {
      CopyFileWithMode(app.dir + "assets.dat", target + "assets.dat", 0644);
    }
    // With a bundle, www/ is copied beside it. Without one, www/ is copied as it is if |keep_www|
    // is set, and packed into assets.dat otherwise.
    if (app.has_www && (app.has_bundle || keep_www)) {
      CopyTree(app.dir + "www/", target + "www/");
    } else if (app.has_www) {
      PackFolder(app.dir + "www/", target + "assets.dat", progress);
      chmod((target + "assets.dat").c_str(), 0644);
    }
  } catch (const PackError&) {
    // Comes before the wider catch so that a PackError goes on unchanged; other standard
    // exceptions from copying or packing are turned into one.
    throw;
  } catch (const std::exception& e) {
    throw PackError(e.what());
  }
  for (const std::string& name : app.extensions) {
    CopyFileWithMode(app.dir + name, target + name, 0644);
    StripSymbols(target + name, app.arch, progress);
  }
  for (const std::string& icon : app.icons) {
    // Icons keep their relative path, so one in www/ lies here as a file even when www/ itself was
    // packed. CheckAppSources has refused names that would overwrite the program, the bundle or an
    // extension.
    CopyFileWithMode(app.dir + icon, target + icon, 0644);
  }
}
