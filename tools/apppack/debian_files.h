#ifndef TOOLS_APPPACK_DEBIAN_FILES_H_
#define TOOLS_APPPACK_DEBIAN_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/apppack/app_manifest.h"

// The runtime packages linux-shell needs on Debian 12 (and, through the
// alternatives, on later releases that renamed libraries for 64-bit time):
// WebKitGTK 4.1, GTK 3, X11, GStreamer with the base and good plugins for
// media, the C and C++ libraries. Empty for an architecture apppack does not
// package for.
std::vector<std::string> RuntimeDepends(const std::string& arch);

// The fields of DEBIAN/control.
struct ControlFields {
  std::string package;
  std::string version;
  std::string arch;
  uint64_t installed_size_kib = 0;
  std::vector<std::string> depends;
  bool game = true;
  std::string maintainer;
  std::string synopsis;
};

// The fields from an app's manifest (size and depends left to the caller).
ControlFields ControlFieldsFor(const AppManifest& manifest,
                               const std::string& package,
                               const std::string& version,
                               const std::string& arch);

// DEBIAN/control text. Values are made single-line.
std::string ControlFileText(const ControlFields& fields);

// /usr/share/applications/<launcher>.desktop: runs |launcher| from PATH,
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
