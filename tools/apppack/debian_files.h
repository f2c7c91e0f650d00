#ifndef TOOLS_APPPACK_DEBIAN_FILES_H_
#define TOOLS_APPPACK_DEBIAN_FILES_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "tools/apppack/app_manifest.h"

// The runtime packages linux-shell needs on Debian 12 (and, through the
// alternatives, on later releases that renamed libraries for 64-bit time):
// WebKitGTK 4.1, GTK 3, X11, GStreamer with the plugins that decode what web
// games ship (base: Ogg, Vorbis, Opus; good: MP3, WebM, VP8, VP9, MP4
// demuxing; libav: H.264, AAC), the C and C++ libraries. Empty for an
// architecture apppack does not package for.
std::vector<std::string> RuntimeDepends(const std::string& arch);

// What apt installs with the app unless told not to: GStreamer's bad
// plugins, for AV1 video (large, and rare in games, so not required).
std::vector<std::string> RuntimeRecommends(const std::string& arch);

// Whether the app is a game ("Game" among its menu categories): Debian files
// games under Section games with their programs in /usr/games.
bool IsGame(const AppManifest& manifest);

// The launcher's path in the installed system: /usr/games/<package> for
// games, else /usr/bin/<package>.
std::string LauncherPath(const AppManifest& manifest,
                         const std::string& package);

// The manual section of the launcher: 6 for games, else 1.
char ManSection(const AppManifest& manifest);

// The fields of DEBIAN/control.
struct ControlFields {
  std::string package;
  std::string version;
  std::string arch;
  uint64_t installed_size_kib = 0;
  std::vector<std::string> depends;
  std::vector<std::string> recommends;
  bool game = true;
  std::string maintainer;
  std::string synopsis;
};

// The fields from an app's manifest (maintainer, size, depends and
// recommends left to the caller).
ControlFields ControlFieldsFor(const AppManifest& manifest,
                               const std::string& package,
                               const std::string& version,
                               const std::string& arch);

// DEBIAN/control text. Values are made single-line.
std::string ControlFileText(const ControlFields& fields);

// The one-line summary apt shows: "description", else "Web game <name>" (or
// "Web app"), which never just repeats the package name; empty when both
// are blank.
std::string Synopsis(const AppManifest& manifest);

// /usr/share/doc/<package>/copyright: who holds the rights to the app
// ("author", else the maintainer) since the year of |when| and under which
// licence ("license"), or that all rights are reserved; and that the program
// beside it is linux-shell.
std::string CopyrightText(const AppManifest& manifest,
                          const std::string& package,
                          const std::string& maintainer,
                          time_t when);

// The changelog's file name in /usr/share/doc/<package>/ before
// compression: "changelog.Debian" for a version with a Debian revision
// ("1.0-1"), else "changelog" (a native package).
std::string ChangelogName(const std::string& version);

// A changelog of one entry in Debian's format for |version|, signed by
// |maintainer| at |when|.
std::string ChangelogText(const std::string& package,
                          const std::string& version,
                          const std::string& maintainer,
                          time_t when);

// The launcher's manual page (roff), in section ManSection().
std::string ManPageText(const AppManifest& manifest,
                        const std::string& package,
                        const std::string& version);

// /usr/share/applications/<launcher>.desktop: runs |launcher| (a path),
// names |icon_name| when not empty, and carries |wm_class| (the class part of
// the window's WM_CLASS) so that docks group the window with the entry.
std::string DesktopEntryText(const AppManifest& manifest,
                             const std::string& launcher,
                             const std::string& icon_name,
                             const std::string& wm_class);

// The icon sizes the hicolor theme lists for apps (its <size>x<size>/apps
// folders), as Debian 12's hicolor-icon-theme does; an icon elsewhere is
// found by no menu.
extern const uint32_t kHicolorSizes[13];

// The hicolor size a menu icon of |width| by |height| pixels goes under: the
// largest listed size not above it, so that menus scale it down, never up.
// 0 for an icon that is not square or is smaller than the smallest size.
uint32_t HicolorIconSize(uint32_t width, uint32_t height);

// Installed-Size of the files below |root| as dpkg counts it: each regular
// file rounded up to whole KiB, one KiB for each folder and link.
uint64_t InstalledSizeKiB(const std::string& root);

#endif  // TOOLS_APPPACK_DEBIAN_FILES_H_
