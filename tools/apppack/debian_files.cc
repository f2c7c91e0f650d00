#include "tools/apppack/debian_files.h"

#include <filesystem>
#include <system_error>

namespace {

// Control values must stay on one line.
std::string OneLine(const std::string& text) {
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
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
          value.push_back(c);
        }
    }
  }
  return value;
}

}  // namespace

std::vector<std::string> RuntimeDepends(const std::string& arch) {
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
  };
}

ControlFields ControlFieldsFor(const AppManifest& manifest,
                               const std::string& package,
                               const std::string& version,
                               const std::string& arch) {
  ControlFields fields;
  fields.package = package;
  fields.version = version;
  fields.arch = arch;
  fields.game = false;
  for (const std::string& category : manifest.categories) {
    fields.game = fields.game || category == "Game";
  }
  // Blank values would make empty fields, which dpkg-deb warns about or
  // refuses; the package name is there when the names are blank too.
  const std::string name = OrElse(OneLine(manifest.config.name), package);
  fields.maintainer =
      OrElse(OneLine(manifest.maintainer), name + " <noreply@invalid>");
  fields.synopsis = OrElse(OneLine(manifest.description),
                           OrElse(OneLine(DisplayName(manifest)), package));
  return fields;
}

std::string ControlFileText(const ControlFields& fields) {
  std::string depends;
  for (const std::string& item : fields.depends) {
    depends += (depends.empty() ? "" : ", ") + item;
  }
  std::string text = "Package: " + fields.package + "\n";
  text += "Version: " + fields.version + "\n";
  text += "Architecture: " + fields.arch + "\n";
  text += "Maintainer: " + OneLine(fields.maintainer) + "\n";
  text += "Installed-Size: " + std::to_string(fields.installed_size_kib) + "\n";
  if (!depends.empty()) {
    text += "Depends: " + depends + "\n";
  }
  text += std::string("Section: ") + (fields.game ? "games" : "misc") + "\n";
  text += "Priority: optional\n";
  text += "Description: " + OneLine(fields.synopsis) + "\n";
  text +=
      " A web app packaged with linux-shell, which shows it through the\n"
      " system's WebKitGTK. Saved data lives in ~/.local/share/<id>/ and\n"
      " is kept when the package is removed.\n";
  return text;
}

std::string DesktopEntryText(const AppManifest& manifest,
                             const std::string& launcher,
                             const std::string& icon_name,
                             const std::string& wm_class) {
  std::string categories;
  for (const std::string& category : manifest.categories) {
    categories += category + ";";
  }
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=" + DesktopValue(DisplayName(manifest)) + "\n";
  if (!manifest.description.empty()) {
    text += "Comment=" + DesktopValue(manifest.description) + "\n";
  }
  text += "Exec=" + launcher + "\n";
  if (!icon_name.empty()) {
    text += "Icon=" + icon_name + "\n";
  }
  text += "Terminal=false\n";
  text += "Categories=" + categories + "\n";
  text += "StartupWMClass=" + DesktopValue(wm_class) + "\n";
  return text;
}

const uint32_t kHicolorSizes[13] = {16, 22, 24,  32,  36,  48, 64,
                                    72, 96, 128, 192, 256, 512};

uint32_t HicolorIconSize(uint32_t width, uint32_t height) {
  uint32_t size = 0;
  if (width != height) {
    return size;
  }
  for (uint32_t listed : kHicolorSizes) {
    if (listed <= width) {
      size = listed;
    }
  }
  return size;
}

uint64_t InstalledSizeKiB(const std::string& root) {
  uint64_t kib = 0;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator
           it(root, std::filesystem::directory_options::none, error),
       end;
       !error && it != end; it.increment(error)) {
    const std::filesystem::file_status status = it->symlink_status();
    if (std::filesystem::is_regular_file(status)) {
      kib += (it->file_size() + 1023) / 1024;
    } else {
      kib += 1;
    }
  }
  return kib;
}
