#include "tools/apppack/debian_files.h"

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// Control values must stay on one line.
std::string OneLine(const std::string& text) {
  // Each control character becomes a space and the ends are trimmed, so "\n A\nB " gives "A B".
  // Text with nothing but blanks gives an empty string, which callers use to choose a fallback.
  // Bytes from 0x80 up are kept, so UTF-8 survives.
  std::string line;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    line.push_back(u < 0x20 || u == 0x7f ? ' ' : c);
  }
  const size_t first = line.find_first_not_of(' ');
  const size_t last = line.find_last_not_of(' ');
  return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

std::string OrElse(const std::string& value, const std::string& fallback) {
  return value.empty() ? fallback : value;
}

// A desktop entry string value: backslash escapes for the characters the
// format reserves.
std::string DesktopValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        // Other control characters have no escape here and are dropped. The cast keeps the bytes
        // of UTF-8 characters, which would be negative where char is signed.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
          value.push_back(c);
        }
    }
  }
  return value;
}

// An empty list gives an empty string, which ControlFileText takes as the sign to leave the field
// out.
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    text += (text.empty() ? "" : ", ") + item;
  }
  return text;
}

// Text for a manual page: roff's escape character and the hyphens of names
// escaped, and no line starting with a control character.
std::string RoffText(const std::string& text) {
  std::string roff;
  // OneLine runs first, so the result holds no newline and only its very first character can stand
  // at the start of a line. That is why one check after the loop is enough.
  for (char c : OneLine(text)) {
    if (c == '\\') {
      roff += "\\e";
    } else if (c == '-') {
      roff += "\\-";
    } else {
      roff.push_back(c);
    }
  }
  // roff reads a line that starts with a dot or an apostrophe as a request. "\&" prints nothing
  // but takes the first place, so ".so-x" becomes "\&.so\-x".
  if (!roff.empty() && (roff[0] == '.' || roff[0] == '\'')) {
    roff.insert(0, "\\&");
  }
  return roff;
}

}  // namespace

std::vector<std::string> RuntimeDepends(const std::string& arch) {
  // The empty list is also the signal for an unsupported architecture, so a supported one must
  // never return an empty list. A " | " inside an entry is Debian's syntax for alternatives, and
  // each such entry stays one item when joined with commas.
  if (arch != "amd64" && arch != "arm64" && arch != "armhf" && arch != "i386") {
    return {};
  }
  // The names are those of Debian 12 on every one of these architectures;
  // later releases renamed some libraries on 32-bit ones (the "t64" names).
  return {
      "libc6",
      "libstdc++6",
      "libgcc-s1",
      "libglib2.0-0 | libglib2.0-0t64",
      "libgtk-3-0 | libgtk-3-0t64",
      "libgdk-pixbuf-2.0-0",
      "libwebkit2gtk-4.1-0",
      "libjavascriptcoregtk-4.1-0",
      "libsoup-3.0-0",
      "libx11-6",
      "libxss1",
      "libgstreamer1.0-0",
      "gstreamer1.0-plugins-base",
      "gstreamer1.0-plugins-good",
      "gstreamer1.0-libav",
  };
}

std::vector<std::string> RuntimeRecommends(const std::string& arch) {
  // Asks RuntimeDepends instead of repeating the architecture names, so a newly supported
  // architecture has to be added only there.
  if (RuntimeDepends(arch).empty()) {
    return {};
  }
  return {"gstreamer1.0-plugins-bad"};
}

// The match is exact and case-sensitive: "Game" counts, while "game" or "ArcadeGame" alone does
// not.
bool IsGame(const AppManifest& manifest) {
  for (const std::string& category : manifest.categories) {
    if (category == "Game") {
      return true;
    }
  }
  return false;
}

std::string LauncherPath(const AppManifest& manifest,
                         const std::string& package) {
  return (IsGame(manifest) ? "/usr/games/" : "/usr/bin/") + package;
}

char ManSection(const AppManifest& manifest) {
  return IsGame(manifest) ? '6' : '1';
}

// The description is cleaned before it is tested, so one made only of spaces or newlines falls
// through to the name. With the name "Pong" and the category "Game" the result is "Web game Pong".
std::string Synopsis(const AppManifest& manifest) {
  const std::string description = OneLine(manifest.description);
  if (!description.empty()) {
    return description;
  }
  const std::string name = OneLine(DisplayName(manifest));
  if (name.empty()) {
    return "";
  }
  return (IsGame(manifest) ? "Web game " : "Web app ") + name;
}

ControlFields ControlFieldsFor(const AppManifest& manifest,
                               const std::string& package,
                               const std::string& version,
                               const std::string& arch) {
  ControlFields fields;
  fields.package = package;
  fields.version = version;
  fields.arch = arch;
  fields.game = IsGame(manifest);
  // A blank synopsis would make an empty field, which dpkg-deb refuses.
  fields.synopsis = OrElse(Synopsis(manifest), package);
  return fields;
}

// Package, version and architecture are copied as they are, so the caller must pass values without
// newlines. The maintainer and the synopsis go through OneLine, because a line break in them would
// end the field early.
std::string ControlFileText(const ControlFields& fields) {
  const std::string depends = Joined(fields.depends);
  const std::string recommends = Joined(fields.recommends);
  std::string text = "Package: " + fields.package + "\n";
  text += "Version: " + fields.version + "\n";
  text += "Architecture: " + fields.arch + "\n";
  text += "Maintainer: " + OneLine(fields.maintainer) + "\n";
  text += "Installed-Size: " + std::to_string(fields.installed_size_kib) + "\n";
  // The field is left out when there is nothing to list, so no "Depends:" line without a value is
  // written.
  if (!depends.empty()) {
    text += "Depends: " + depends + "\n";
  }
  if (!recommends.empty()) {
    text += "Recommends: " + recommends + "\n";
  }
  text += std::string("Section: ") + (fields.game ? "games" : "misc") + "\n";
  text += "Priority: optional\n";
  text += "Description: " + OneLine(fields.synopsis) + "\n";
  // In a control file a line that starts with a space continues the field above, so the leading
  // space on each of these lines keeps them part of Description.
  text +=
      " A web app packaged with linux-shell, which shows it through the\n"
      " system's WebKitGTK. Saved data lives in ~/.local/share/<id>/ and\n"
      " is kept when the package is removed.\n";
  return text;
}

std::string CopyrightText(const AppManifest& manifest,
                          const std::string& package,
                          const std::string& maintainer,
                          time_t when) {
  struct tm utc = {};
  gmtime_r(&when, &utc);
  // A blank author name is cleaned to an empty string and gives way to the maintainer. The year
  // below is counted in UTC, and tm_year starts at 1900, so 124 is printed as 2024.
  const std::string holder = OrElse(OneLine(manifest.author_name), maintainer);
  std::string text = OneLine(DisplayName(manifest)) + "\n\n";
  text +=
      "Copyright: " + std::to_string(utc.tm_year + 1900) + " " + holder + "\n";
  // "UNLICENSED" is npm's way of saying that no licence is granted, so it is treated like a
  // missing field and not printed as the name of a licence.
  if (manifest.license.empty() || manifest.license == "UNLICENSED") {
    text += "License: none granted. " + holder +
            " holds all rights to the app; its package.json names no "
            "licence.\n";
  } else {
    text += "License: " + OneLine(manifest.license) + "\n";
  }
  text += "\nThe program that shows the app, /opt/" + package +
          "/linux-shell with /opt/" + package +
          "/webext/, is linux-shell, packed with the app by apppack.\n";
  return text;
}

// In a Debian version the revision follows a hyphen, so any hyphen selects the Debian name:
// "1.0-1" gives "changelog.Debian" and "1.0" gives "changelog".
std::string ChangelogName(const std::string& version) {
  return version.find('-') == std::string::npos ? "changelog"
                                                : "changelog.Debian";
}

std::string ChangelogText(const std::string& package,
                          const std::string& version,
                          const std::string& maintainer,
                          time_t when) {
  struct tm utc = {};
  // The time is broken down in UTC to match the fixed "+0000" in the date, which keeps the text
  // independent of the machine's time zone.
  gmtime_r(&when, &utc);
  // RFC 5322 date; names spelled out here, as strftime's follow the locale.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed",
                                      "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr",
                                        "May", "Jun", "Jul", "Aug",
                                        "Sep", "Oct", "Nov", "Dec"};
  char date[64];
  // tm_wday counts from Sunday and tm_mon from January, both from 0, which is the order of the two
  // tables. A |when| of 0 prints "Thu, 01 Jan 1970 00:00:00 +0000".
  snprintf(date, sizeof(date), "%s, %02d %s %04d %02d:%02d:%02d +0000",
           kDays[utc.tm_wday], utc.tm_mday, kMonths[utc.tm_mon],
           utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  // The spacing is part of the changelog format: two spaces before the change, one before "--" and
  // two between the maintainer and the date.
  return package + " (" + version + ") unstable; urgency=medium\n\n" +
         "  * Version " + version + ", packaged by apppack.\n\n" + " -- " +
         OneLine(maintainer) + "  " + date + "\n";
}

std::string ManPageText(const AppManifest& manifest,
                        const std::string& package,
                        const std::string& version) {
  // The section comes from ManSection, so a game's page carries 6 in its title line and other apps
  // carry 1.
  const std::string section(1, ManSection(manifest));
  std::string text = ".TH " + RoffText(package) + " " + section + " \"\" \"" +
                     RoffText(version) + "\"\n";
  // The "name \- summary" form is what manual page indexers look for under NAME, so the separator
  // is written as a literal and not passed through RoffText.
  text += ".SH NAME\n" + RoffText(package) + " \\- " +
          RoffText(Synopsis(manifest)) + "\n";
  text += ".SH SYNOPSIS\n.B " + RoffText(package) + "\n";
  text += ".SH DESCRIPTION\n" + RoffText(DisplayName(manifest)) +
          ", a web app shown by linux\\-shell through the system's "
          "WebKitGTK.\n";
  text += ".SH FILES\n.TP\n.I ~/.local/share/" + RoffText(manifest.config.id) +
          "/\nSaved data, kept when the package is removed.\n";
  return text;
}

std::string DesktopEntryText(const AppManifest& manifest,
                             const std::string& launcher,
                             const std::string& icon_name,
                             const std::string& wm_class) {
  std::string categories;
  for (const std::string& category : manifest.categories) {
    // Every category, including the last, ends in a semicolon, as desktop entry lists do: "Game"
    // and "ArcadeGame" give "Game;ArcadeGame;".
    categories += category + ";";
  }
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=" + DesktopValue(DisplayName(manifest)) + "\n";
  if (!manifest.description.empty()) {
    text += "Comment=" + DesktopValue(manifest.description) + "\n";
  }
  // The launcher path, and the icon name below, go in without escaping, so callers must pass
  // values that are already fit for a desktop entry.
  text += "Exec=" + launcher + "\n";
  if (!icon_name.empty()) {
    text += "Icon=" + icon_name + "\n";
  }
  text += "Terminal=false\n";
  text += "Categories=" + categories + "\n";
  text += "StartupWMClass=" + DesktopValue(wm_class) + "\n";
  return text;
}

// Must stay in ascending order, because HicolorIconSize keeps the last entry that fits.
const uint32_t kHicolorSizes[13] = {16, 22, 24,  32,  36,  48, 64,
                                    72, 96, 128, 192, 256, 512};

uint32_t HicolorIconSize(uint32_t width, uint32_t height) {
  uint32_t size = 0;
  if (width != height) {
    return size;
  }
  // Each listed size that fits replaces the one before it, so the largest remains: 100 by 100
  // gives 96, 1024 by 1024 gives 512, and 15 by 15 leaves 0.
  for (uint32_t listed : kHicolorSizes) {
    if (listed <= width) {
      size = listed;
    }
  }
  return size;
}

// The root folder itself is not counted, only what lies below it. The error_code forms of the
// constructor and increment end the walk without throwing, so a root that cannot be opened gives
// 0.
uint64_t InstalledSizeKiB(const std::string& root) {
  uint64_t kib = 0;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator
           it(root, std::filesystem::directory_options::none, error),
       end;
       !error && it != end; it.increment(error)) {
    // symlink_status describes the link and not its target, so a link to a large file counts as 1
    // KiB.
    const std::filesystem::file_status status = it->symlink_status();
    if (std::filesystem::is_regular_file(status)) {
      // Adding 1023 before the division rounds up: 1 and 1024 bytes each count as 1 KiB, 1025
      // bytes as 2, and an empty file as 0.
      kib += (it->file_size() + 1023) / 1024;
    } else {
      kib += 1;
    }
  }
  return kib;
}
