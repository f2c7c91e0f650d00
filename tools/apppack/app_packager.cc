/*
 * Makes the ready folder, the tarball and the .deb of one app from a PackRequest. Pack first
 * checks the manifest, the program folder, the app's files and the output places, and only then
 * creates a staging folder inside the output folder. It assembles the ready app there once; the
 * tarball is made from that folder, and BuildDebTree copies it into the package tree. The finished
 * outputs are moved into place last, so a failure while building leaves earlier outputs as they
 * were. PackApp turns exceptions into the error line and the exit code.
 */
#include "tools/apppack/app_packager.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "tools/apppack/app_folder.h"
#include "tools/apppack/app_manifest.h"
#include "tools/apppack/apt_source.h"
#include "tools/apppack/child_process.h"
#include "tools/apppack/debian_files.h"
#include "tools/apppack/output_commit.h"
#include "tools/apppack/pack_error.h"

namespace fs = std::filesystem;

namespace {

// The hicolor size of the menu icon, checked before any work is done.
uint32_t MenuIconSize(const AppSources& app) {
  const uint32_t size =
      HicolorIconSize(app.desktop_icon_width, app.desktop_icon_height);
  if (size == 0) {
    const size_t count = std::size(kHicolorSizes);
    std::string sizes;
    for (size_t i = 0; i < count; ++i) {
      if (i > 0) {
        // Puts " or " before the last size and ", " before the others: with three sizes, i = 1
        // gives ", " and i = 2 gives " or ".
        sizes += i + 1 < count ? ", " : " or ";
      }
      sizes += std::to_string(kHicolorSizes[i]);
    }
    // Takes the first entry as the smallest, so kHicolorSizes must stay in ascending order.
    const std::string smallest = std::to_string(kHicolorSizes[0]);
    throw PackError("the icon '" + app.dir + app.desktop_icon +
                    "' named by \"" + app.desktop_icon_key + "\" is " +
                    std::to_string(app.desktop_icon_width) + "x" +
                    std::to_string(app.desktop_icon_height) +
                    " pixels, which no desktop menu shows: a menu icon must "
                    "be square and at least " +
                    smallest + "x" + smallest + " (" + sizes +
                    " fit exactly; other sizes go under the next smaller "
                    "one)");
  }
  return size;
}

// Debian's reproducible-builds convention: SOURCE_DATE_EPOCH, when set,
// stands for the time of the build.
time_t BuildTime() {
  const char* epoch = getenv("SOURCE_DATE_EPOCH");
  if (epoch && *epoch) {
    char* end = nullptr;
    const long long value = strtoll(epoch, &end, 10);
    // A value with trailing text or a negative one is ignored without a warning, and the current
    // time is used.
    if (*end == '\0' && value >= 0) {
      return static_cast<time_t>(value);
    }
  }
  return time(nullptr);
}

// Lays out under |root| what dpkg-deb packs: a path below |root| is the path on the installed
// system, and DEBIAN/ holds the control data. |folder| and |root| must end in "/", because paths
// are joined by plain concatenation.
void BuildDebTree(const AppManifest& manifest,
                  const AppSources& app,
                  const std::string& folder,
                  const std::string& package,
                  const std::string& version,
                  const std::string& arch,
                  const std::string& maintainer,
                  uint32_t icon_size,
                  const PackRequest& request,
                  const std::string& root) {
  const std::string app_root = root + "opt/" + package + "/";
  MakeFolders(root + "DEBIAN");
  MakeFolders(app_root);
  // The root folder becomes the "./" entry of the package, so its mode must not depend on the
  // umask.
  chmod(root.c_str(), 0755);
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(folder)) {
    // Entry paths begin with |folder|, so cutting its length leaves the path inside the app: for
    // "out/x/", the entry "out/x/webext/a.so" gives "webext/a.so". The iterator yields a folder
    // before its contents.
    const std::string relative = entry.path().string().substr(folder.size());
    if (entry.is_directory()) {
      MakeFolders(app_root + relative);
    } else {
      const bool executable = relative == "linux-shell";
      CopyFileWithMode(entry.path().string(), app_root + relative,
                       executable ? 0755 : 0644);
    }
  }
  // The launcher is a link: the program still finds its folder through
  // /proc/self/exe, and the process carries the launcher's name.
  const std::string launcher = LauncherPath(manifest, package);
  // relative_path() drops the leading "/", without which the path could not be appended to |root|:
  // "/usr/games/x" gives "usr/games".
  MakeFolders(root + fs::path(launcher).parent_path().relative_path().string());
  // The target is the path after installation, so the link does not point into the staging tree.
  fs::create_symlink("/opt/" + package + "/linux-shell",
                     root + launcher.substr(1));

  // What Debian expects of every package: its copyright and changelog, and a
  // manual page for each program on PATH; compressed as Debian's tools do.
  const std::string doc = root + "usr/share/doc/" + package + "/";
  MakeFolders(doc);
  const time_t now = BuildTime();
  WriteFileWithMode(doc + "copyright",
                    CopyrightText(manifest, package, maintainer, now));
  const std::string changelog = doc + ChangelogName(version);
  WriteFileWithMode(changelog,
                    ChangelogText(package, version, maintainer, now));
  const std::string man_folder =
      root + "usr/share/man/man" + std::string(1, ManSection(manifest)) + "/";
  MakeFolders(man_folder);
  const std::string man_page =
      man_folder + package + "." + std::string(1, ManSection(manifest));
  WriteFileWithMode(man_page, ManPageText(manifest, package, version));
  // gzip replaces each file with its .gz form, and --no-name keeps the file name and time out of
  // it. This has to happen before the installed size is measured below.
  RunChecked({"gzip", "-9", "--no-name", "--", changelog, man_page});

  std::string icon_name;
  if (!app.desktop_icon.empty()) {
    const std::string size =
        std::to_string(icon_size) + "x" + std::to_string(icon_size);
    CopyFileWithMode(
        app.dir + app.desktop_icon,
        root + "usr/share/icons/hicolor/" + size + "/apps/" + package + ".png",
        0644);
    // Menus look an icon up in the theme by its name without folder or extension, which is the
    // file name copied above.
    icon_name = package;
  }
  MakeFolders(root + "usr/share/applications");
  WriteFileWithMode(
      root + "usr/share/applications/" + package + ".desktop",
      DesktopEntryText(manifest, launcher, icon_name, manifest.config.name));

  if (!request.apt_url.empty()) {
    AddAptSourceToDebTree(root, package, request.apt_url, request.apt_keyring);
  }

  ControlFields fields = ControlFieldsFor(manifest, package, version, arch);
  fields.maintainer = maintainer;
  fields.depends = RuntimeDepends(arch);
  fields.recommends = RuntimeRecommends(arch);
  uint64_t size = 0;
  // Measured once the files under opt and usr are in place. DEBIAN/ stays out of the sum, and one
  // KiB is added for each of the two folders: 1000 and 20 give 1022.
  for (const char* top : {"opt", "usr"}) {
    size += InstalledSizeKiB(root + top) + 1;
  }
  fields.installed_size_kib = size;
  WriteFileWithMode(root + "DEBIAN/control", ControlFileText(fields));
}

void Pack(const PackRequest& request, FILE* out, FILE* err) {
  const std::string app_dir = AsFolder(request.app_dir);
  const std::string program_dir = AsFolder(request.program_dir);
  const std::string output_dir = AsFolder(request.output_dir);

  const AppManifest manifest = ReadAppManifest(app_dir);
  const std::string stem = CheckedFileStem(manifest.config.id);
  const std::string version = CheckedVersion(manifest.version);
  const std::string package_json = app_dir + "package.json";
  for (const std::string& line : UnknownKeyWarnings(manifest, package_json)) {
    fprintf(err, "apppack: warning: %s\n", line.c_str());
  }
  std::string package;
  std::string deb_version;
  std::string maintainer;
  // These stricter rules apply only when a .deb is wanted; an id such as "My_Game" can still name
  // a folder or a tarball.
  if (request.make_deb) {
    package = DebianPackageName(manifest.config.id);
    deb_version = DebianVersion(manifest.version);
    maintainer = DebianMaintainer(manifest, package_json);
  }
  const std::string arch = CheckProgramFolder(program_dir);
  if (!request.expected_arch.empty() && arch != request.expected_arch) {
    throw PackError("the program in '" + program_dir + "' is built for " +
                    arch + ", not " + request.expected_arch);
  }
  const AppSources app = CheckAppSources(app_dir, manifest, arch);
  // An empty dependency list is how RuntimeDepends reports an architecture it does not know.
  if (request.make_deb && RuntimeDepends(arch).empty()) {
    throw PackError("no Debian package for " + arch +
                    ": apppack knows the runtime packages of amd64, arm64, "
                    "armhf and i386 only");
  }
  // Zero when no menu icon is installed; BuildDebTree uses the size only when there is an icon, so
  // "0x0" never gets into a path.
  const uint32_t icon_size =
      request.make_deb && !app.desktop_icon.empty() ? MenuIconSize(app) : 0;
  std::error_code error;
  if (!fs::is_directory(output_dir, error)) {
    throw PackError("the output folder '" + output_dir + "' does not exist");
  }
  // The id "game" with version "1.0" gives "game-1.0-amd64", and without a version "game-amd64".
  const std::string name =
      stem + (version.empty() ? "" : "-" + version) + "-" + arch;
  const std::string tarball = name + ".tar.gz";
  // Without make_deb the package and version parts are empty, but then this name is not added to
  // the outputs.
  const std::string deb = package + "_" + deb_version + "_" + arch + ".deb";
  // Each output has the same name in the staging and the output folder.
  std::vector<std::pair<std::string, OutputKind>> outputs;
  if (request.make_tarball) {
    outputs.emplace_back(tarball, OutputKind::kFile);
  }
  if (request.make_deb) {
    outputs.emplace_back(deb, OutputKind::kFile);
  }
  if (request.make_folder) {
    outputs.emplace_back(name, OutputKind::kFolder);
  }
  // Before any work, so that no output is made when one cannot be.
  for (const auto& [file, kind] : outputs) {
    CheckOutputPlace(output_dir + file, kind, app_dir);
  }
  if (manifest.config.enable_devtools) {
    fprintf(err,
            "apppack: warning: \"enable-devtools\" is on in '%spackage.json' "
            "(the default): the app opens a debugging port on 127.0.0.1:9222; "
            "set it to false for players\n",
            app_dir.c_str());
  }

  // Being inside the output folder, staging lets the final renames stay within one file system.
  // Its destructor also clears up when a later step throws.
  StagingFolder staging(output_dir);
  const std::string folder = staging.path() + name + "/";
  MakeFolders(folder);
  AssembleAppFolder(app, program_dir, folder, request.keep_www, err);

  if (request.make_tarball) {
    // Sorted names and numeric owner 0 keep the disk order and the user's account out of the
    // archive. The "--" is needed because an id, and so |name|, may begin with "-".
    RunChecked({"tar", "--create", "--gzip", "--file", staging.path() + tarball,
                "--sort=name", "--owner=0", "--group=0", "--numeric-owner",
                "--directory", staging.path(), "--", name});
  }
  if (request.make_deb) {
    const std::string root = staging.path() + "deb/";
    BuildDebTree(manifest, app, folder, package, deb_version, arch, maintainer,
                 icon_size, request, root);
    // Records root as the owner of the files without apppack having to run as root.
    RunChecked({"dpkg-deb", "--root-owner-group", "--build", root,
                staging.path() + deb});
  }
  if (request.make_folder) {
    // Only now: the tarball and the package go without the mark.
    WriteFileWithMode(
        folder + kReadyFolderMark,
        "apppack made this folder and replaces it when it makes it "
        "again.\n");
  }
  // Starts only when every output is built. A path is printed after its own commit, so if a later
  // one fails, |out| lists just those already in place.
  for (const auto& [file, kind] : outputs) {
    CommitOutput(staging.path() + file, output_dir + file, kind);
    fprintf(out, "%s\n", (output_dir + file).c_str());
  }
}

}  // namespace

// Catches std::exception because std::filesystem calls throw their own errors. By the time the
// message is printed, the staging folder's destructor has run.
int PackApp(const PackRequest& request, FILE* out, FILE* err) {
  try {
    Pack(request, out, err);
    return 0;
  } catch (const std::exception& e) {
    fprintf(err, "apppack: %s\n", e.what());
    return 1;
  }
}
