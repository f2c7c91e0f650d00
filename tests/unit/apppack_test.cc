/*
 * Checks how apppack turns a web app folder and an installed linux-shell into a ready folder, a
 * tarball and a Debian package. The first tests feed hand-made strings and headers to the pure
 * helpers that derive names, versions, architectures, icon sizes and control texts. The later ones
 * build a complete app and program in a temporary folder through Fixture, alter one thing, run
 * PackApp and compare its exit code, its two output streams and the files it leaves. The program
 * files are mere ELF headers for the machine the test was built for, so nothing is executed from
 * them. Tests that open a built package need dpkg-deb and skip themselves without it.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cefwrapper/package_keys.h"
#include "tests/unit/test_util.h"
#include "tools/apppack/app_manifest.h"
#include "tools/apppack/app_packager.h"
#include "tools/apppack/debian_files.h"
#include "tools/apppack/elf_arch.h"
#include "tools/apppack/output_commit.h"
#include "tools/apppack/pack_error.h"
#include "tools/apppack/path_within.h"
#include "tools/apppack/png_size.h"

namespace fs = std::filesystem;

namespace {

// The architecture this test program was built for, as Debian names it.
const char* BuildArch() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__arm__) && defined(__ARM_PCS_VFP)
  return "armhf";
#elif defined(__i386__)
  return "i386";
#else
  // Any other target ends here, among them ARM without the hard-float calling convention, since
  // __ARM_PCS_VFP is then undefined. BuildArchElf treats this empty name like i386.
  return "";
#endif
}

// Builds just the start of a PNG, with no image data, because only the size fields are read from
// it. The 8 signature bytes, the 4-byte chunk length and the 4-byte chunk type put the width at
// offset 16 and the height at offset 20, so the first 24 bytes hold all that a size reader needs.
// The offsets in SizeFromTheHeader depend on this layout.
std::string PngHead(uint32_t width, uint32_t height) {
  BundleBytes bytes;
  bytes.Text("\x89PNG\r\n\x1a\n").U32(13).Text("IHDR").U32(width).U32(height);
  bytes.U8(8).U8(6).U8(0).U8(0).U8(0).U32(0);  // depth, colour, ..., CRC
  return bytes.bytes();
}

// An ELF header of |size| bytes with the given identity fields.
std::string ElfHeader(uint8_t elf_class,
                      uint8_t data,
                      uint16_t machine,
                      uint32_t flags = 0,
                      size_t size = 64) {
  // Everything not set below stays zero, including the section table's offset, so such a header
  // describes a file with no sections. The size must be at least 6 for the identity bytes; a
  // smaller size than a real header's gives a file that is cut short.
  std::string header(size, '\0');
  // The literal is split because 'E' is a hexadecimal digit and would otherwise be read as part of
  // the \x7f escape.
  header.replace(0, 4,
                 "\x7f"
                 "ELF");
  header[4] = static_cast<char>(elf_class);
  header[5] = static_cast<char>(data);
  const bool little = data == 1;
  // Writes the value in the byte order the header claims. For machine 40 in two bytes,
  // little-endian uses shifts 0 and 8 and stores 40, 0, while big-endian uses 8 and 0 and stores
  // 0, 40. Bytes past the end are dropped, which lets a truncated header be made with the same
  // calls.
  auto put = [&](size_t offset, uint32_t value, size_t width) {
    for (size_t i = 0; i < width && offset + i < header.size(); ++i) {
      const size_t shift = little ? 8 * i : 8 * (width - 1 - i);
      header[offset + i] = static_cast<char>((value >> shift) & 0xFF);
    }
  };
  // The machine field sits at offset 18 in both classes. The flags come after three address-sized
  // fields, so their offset depends on the class: 48 for 64-bit and 36 for 32-bit.
  put(18, machine, 2);
  put(elf_class == 2 ? 48 : 36, flags, 4);
  return header;
}

// The id is lower-cased first and judged afterwards, so capitals are accepted but an underscore, a
// space, a non-ASCII letter, a leading punctuation mark or a single character is refused. Nothing
// is replaced to make a bad id fit, since two different ids could then end up as the same package.
TEST(ApppackNamesTest, DebianPackageNameIsTheLowerCasedIdOrAnError) {
  struct Case {
    std::string id;
    std::string name;  // empty: refused
  };
  const Case cases[] = {
      {"sample-app", "sample-app"},
      {"Com.Example.Game", "com.example.game"},
      {"g2+extra", "g2+extra"},
      {"2048", "2048"},
      {"my_game", ""},
      {"my game", ""},
      {"x", ""},
      {"-game", ""},
      {".game", ""},
      {"j\xC3\xA9u", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    if (!c.name.empty()) {
      EXPECT_EQ(c.name, DebianPackageName(c.id));
      continue;
    }
    // A try block takes the place of EXPECT_THROW because the message is checked too. Only its
    // common part is compared here; the full wording, which quotes both the original id and its
    // lower-cased form, is compared once below.
    try {
      DebianPackageName(c.id);
      ADD_FAILURE() << "accepted";
    } catch (const PackError& e) {
      EXPECT_NE(std::string::npos,
                std::string(e.what()).find("cannot make a Debian package "
                                           "name: lower-cased it is "))
          << e.what();
    }
  }
  try {
    DebianPackageName("My_Game");
    ADD_FAILURE() << "accepted";
  } catch (const PackError& e) {
    EXPECT_STREQ(
        "the id \"My_Game\" cannot make a Debian package name: lower-cased it "
        "is \"my_game\", but a package name holds only a-z, 0-9, '+', '-' and "
        "'.', starts with a letter or digit and is at least 2 characters long",
        e.what());
  }
}

// Two checks of different strictness see the same version. CheckedVersion only decides whether it
// can be part of a file name and returns it unchanged; DebianVersion also demands a leading digit,
// Debian's character set and a non-empty revision after the last "-". An app without a version
// passes the first as an empty string and becomes "0" for Debian.
TEST(ApppackNamesTest, VersionsForFileNamesAndForDebian) {
  struct Case {
    std::string version;
    bool file_ok;
    std::string debian;  // empty: refused
  };
  // The last "-" splits off the revision: "1--1" is "1-" with revision "1" and passes, while
  // "1.0-1-" has an empty revision and fails even though an earlier "-" is followed by a digit.
  // Every version refused for file names is refused for Debian as well.
  const Case cases[] = {
      {"", true, "0"},
      {"1.2.3", true, "1.2.3"},
      {"1.0~beta1", true, "1.0~beta1"},
      {"2.0-1", true, "2.0-1"},
      {"1.0-1-2", true, "1.0-1-2"},  // the revision follows the last "-"
      {"1.0+dfsg-1.1", true, "1.0+dfsg-1.1"},
      {"3A", true, "3A"},
      {"1.0-~", true, "1.0-~"},
      {"1--1", true, "1--1"},
      {"v1.0", true, ""},
      {"1.0_rc", true, ""},
      {"1.0-a_b", true, ""},
      {"1.0-", true, ""},
      {"1.0-1-", true, ""},
      {"1.0--", true, ""},
      {"-1", true, ""},
      {"1.0/2", false, ""},
      {"1 0", false, ""},
      {"1:2", false, ""},  // an epoch would end up in the file name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    if (c.file_ok) {
      EXPECT_EQ(c.version, CheckedVersion(c.version));
    } else {
      EXPECT_THROW(CheckedVersion(c.version), PackError);
    }
    if (!c.debian.empty()) {
      EXPECT_EQ(c.debian, DebianVersion(c.version));
    } else {
      EXPECT_THROW(DebianVersion(c.version), PackError);
    }
  }
  // A file stem may keep capitals and underscores that a package name may not, so an id such as
  // "My_Game" still gives a folder and a tarball. Only what would change the path or break a line
  // of output is refused.
  EXPECT_THROW(CheckedFileStem("a/b"), PackError);
  EXPECT_THROW(CheckedFileStem(".."), PackError);
  EXPECT_THROW(CheckedFileStem("a\nb"), PackError);
  EXPECT_EQ("My_Game", CheckedFileStem("My_Game"));
}

TEST(ApppackElfTest, ArchitectureFromTheHeader) {
  struct Case {
    const char* what;
    std::string header;
    std::string arch;
  };
  // The class, the byte order, the machine and, for ARM, the float flag must all agree. The x32
  // row has the x86-64 machine number but the 32-bit class, so the machine alone must not decide.
  // Both short headers, 60 of 64 bytes and 40 of 52, still contain their machine and flags fields,
  // so it is the length that must make them fail.
  const Case cases[] = {
      {"x86-64", ElfHeader(2, 1, 62), "amd64"},
      {"aarch64", ElfHeader(2, 1, 183), "arm64"},
      {"arm hard-float", ElfHeader(1, 1, 40, 0x05000400, 52), "armhf"},
      {"arm soft-float", ElfHeader(1, 1, 40, 0x05000200, 52), "armel"},
      {"i386", ElfHeader(1, 1, 3, 0, 52), "i386"},
      {"x32 (x86-64 machine, 32-bit class)", ElfHeader(1, 1, 62, 0, 52), ""},
      {"big-endian arm", ElfHeader(1, 2, 40, 0x400, 52), ""},
      {"risc-v", ElfHeader(2, 1, 243), ""},
      {"64-bit header cut short", ElfHeader(2, 1, 62, 0, 60), ""},
      {"32-bit header cut short", ElfHeader(1, 1, 40, 0x400, 40), ""},
      {"not an ELF",
       "#!/bin/sh\necho hello, this is not a program at all\n"
       "padding padding padding",
       ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.arch, DebianArchOfElfHeader(c.header)) << c.what;
  }
  // This very program, read from its file.
  EXPECT_EQ(BuildArch(), DebianArchOfElfFile("/proc/self/exe"));
  // A file that cannot be opened gives the same empty answer as one of an unknown architecture,
  // not an exception. Callers that need to tell the two apart have to look for the file
  // themselves.
  EXPECT_EQ("", DebianArchOfElfFile("/nonexistent/program"));
}

TEST(ApppackPngTest, SizeFromTheHeader) {
  uint32_t width = 0;
  uint32_t height = 0;
  ASSERT_TRUE(ReadPngSize(PngHead(96, 48), &width, &height));
  EXPECT_EQ(96u, width);
  EXPECT_EQ(48u, height);
  // 70000 does not fit in 16 bits, so a reader that used only the two low bytes would return 4464.
  // This shows that all four bytes count.
  ASSERT_TRUE(ReadPngSize(PngHead(70000, 1), &width, &height));
  EXPECT_EQ(70000u, width);

  std::string wrong_signature = PngHead(16, 16);
  wrong_signature[1] = 'J';
  // The chunk type starts at offset 12, after the signature and the chunk's length. The first
  // chunk has to be the header chunk, or the next eight bytes would not be a width and a height.
  std::string wrong_chunk = PngHead(16, 16);
  wrong_chunk.replace(12, 4, "IDAT");
  // Each entry breaks one condition: the signature, the first chunk's type, the length (23 bytes,
  // one less than needed), a zero width, a zero height, and a different format that is long enough
  // to pass the length check.
  const std::string rejected[] = {
      wrong_signature, wrong_chunk,    PngHead(16, 16).substr(0, 23),
      PngHead(0, 16),  PngHead(16, 0), "GIF89a..........................",
  };
  for (const std::string& head : rejected) {
    EXPECT_FALSE(ReadPngSize(head, &width, &height));
  }
}

// The comparison works on the text of the paths, which need not exist. A plain prefix test would
// put "/ab" inside "/a"; the match has to end at a slash or at the end of the path. A folder
// counts as within itself, a trailing slash on either side makes no difference, and "/" holds
// every absolute path.
TEST(ApppackPathTest, WithinComparesWholeComponents) {
  struct Case {
    const char* path;
    const char* folder;
    bool within;
  };
  const Case cases[] = {
      {"/a/b", "/a", true},  {"/a/b/", "/a/", true},   {"/a", "/a/", true},
      {"/a/", "/a", true},   {"/a/b/c", "/a/b", true}, {"/ab", "/a", false},
      {"/a", "/a/b", false}, {"/b/a", "/a", false},    {"/anything", "/", true},
      {"a/b", "a", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.within, IsPathWithin(c.path, c.folder))
        << c.path << " in " << c.folder;
  }
}

// The name holds a backslash and a line break on purpose, since each output format treats them
// differently: control files, desktop entries and manual pages are all made from it. Title,
// author, licence and description are left unset, so a test that needs one sets it and the others
// see the fallbacks.
AppManifest SampleManifest() {
  AppManifest manifest;
  manifest.config.name = "Star\\Field\nDeluxe";
  manifest.config.id = "star-field";
  manifest.version = "1.4.0";
  manifest.categories = {"Game", "ArcadeGame"};
  return manifest;
}

// The line break in the name becomes a space, because a raw one would end the Description field in
// the middle, while the backslash has no special meaning in a control file and stays single.
// Maintainer, size and dependencies are not filled from the manifest here; the test sets them on
// the fields afterwards.
TEST(ApppackDebianFilesTest, ControlFileText) {
  AppManifest manifest = SampleManifest();
  ControlFields fields =
      ControlFieldsFor(manifest, "star-field", "1.4.0", "armhf");
  fields.maintainer = "Ada <ada@example.org>";
  fields.installed_size_kib = 2048;
  fields.depends = {"libc6", "libgtk-3-0 | libgtk-3-0t64"};
  fields.recommends = {"gstreamer1.0-plugins-bad"};
  EXPECT_EQ(
      "Package: star-field\n"
      "Version: 1.4.0\n"
      "Architecture: armhf\n"
      "Maintainer: Ada <ada@example.org>\n"
      "Installed-Size: 2048\n"
      "Depends: libc6, libgtk-3-0 | libgtk-3-0t64\n"
      "Recommends: gstreamer1.0-plugins-bad\n"
      "Section: games\n"
      "Priority: optional\n"
      "Description: Web game Star\\Field Deluxe\n"
      " A web app packaged with linux-shell, which shows it through the\n"
      " system's WebKitGTK. Saved data lives in ~/.local/share/<id>/ and\n"
      " is kept when the package is removed.\n",
      ControlFileText(fields));

  // Without the "Game" category the section changes to misc, and the manifest's own description
  // replaces the generated one. New fields have empty dependency lists, and an empty list leaves
  // out its whole line instead of writing a field with no value.
  manifest.categories = {"Education"};
  manifest.description = "Learn\tthe stars";
  fields = ControlFieldsFor(manifest, "star-field", "1.4.0", "amd64");
  const std::string text = ControlFileText(fields);
  EXPECT_NE(std::string::npos, text.find("\nSection: misc\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\nDescription: Learn the stars\n"))
      << text;
  EXPECT_EQ(std::string::npos, text.find("Depends:")) << text;
  EXPECT_EQ(std::string::npos, text.find("Recommends:")) << text;
}

TEST(ApppackDebianFilesTest, SynopsisNeverJustRepeatsThePackageName) {
  struct Case {
    std::string name;
    std::string description;
    std::vector<std::string> categories;
    std::string description_line;
  };
  // The synopsis is chosen in steps, with white space trimmed before each is judged: the
  // description if any is left, else "Web game" or "Web app" with the name, else the bare package
  // name. A description of one space therefore counts as none, and " Catch\tstars " becomes "Catch
  // stars".
  const Case cases[] = {
      {"Stars", " ", {"Game"}, "Description: Web game Stars\n"},
      {"Stars", "", {"Education"}, "Description: Web app Stars\n"},
      {" Stars\n", " Catch\tstars ", {"Game"}, "Description: Catch stars\n"},
      {" ", "\n", {"Game"}, "Description: star-field\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\", description \"" + c.description +
                 "\"");
    AppManifest manifest = SampleManifest();
    manifest.config.name = c.name;
    manifest.description = c.description;
    manifest.categories = c.categories;
    const std::string text = ControlFileText(
        ControlFieldsFor(manifest, "star-field", "1.4.0", "amd64"));
    // The line break in front ties the match to the start of a line, so the same words further
    // inside the text would not count.
    EXPECT_NE(std::string::npos, text.find("\n" + c.description_line)) << text;
  }
}

// One question, whether "Game" is among the categories, settles both the folder of the launcher
// and the manual section. The two have to change together, as the manual page's file name and
// folder are built from the section.
TEST(ApppackDebianFilesTest, GamesGoUnderUsrGamesAndManualSectionSix) {
  AppManifest manifest = SampleManifest();
  EXPECT_EQ("/usr/games/star-field", LauncherPath(manifest, "star-field"));
  EXPECT_EQ('6', ManSection(manifest));
  manifest.categories = {"Education", "Science"};
  EXPECT_EQ("/usr/bin/star-field", LauncherPath(manifest, "star-field"));
  EXPECT_EQ('1', ManSection(manifest));
}

TEST(ApppackDebianFilesTest, CopyrightChangelogAndManualPage) {
  AppManifest manifest = SampleManifest();
  manifest.config.window_title = "Star Field";
  manifest.author_name = "Ada Lovelace";
  manifest.license = "MIT OR Apache-2.0";
  const time_t when = 1700000000;  // Tue, 14 Nov 2023 22:13:20 +0000
  EXPECT_EQ(
      "Star Field\n\n"
      "Copyright: 2023 Ada Lovelace\n"
      "License: MIT OR Apache-2.0\n\n"
      "The program that shows the app, /opt/star-field/linux-shell with "
      "/opt/star-field/webext/, is linux-shell, packed with the app by "
      "apppack.\n",
      CopyrightText(manifest, "star-field", "Bob <bob@example.org>", when));
  // No licence named (or npm's "UNLICENSED"): the rights stay with the
  // author, or with the maintainer when there is no author.
  for (const char* license : {"", "UNLICENSED"}) {
    manifest.license = license;
    manifest.author_name = "";
    const std::string text =
        CopyrightText(manifest, "star-field", "Bob <bob@example.org>", when);
    EXPECT_NE(std::string::npos,
              text.find("\nCopyright: 2023 Bob <bob@example.org>\n"
                        "License: none granted. Bob <bob@example.org> holds "
                        "all rights to the app; its package.json names no "
                        "licence.\n"))
        << text;
  }

  // A version with a revision, such as "1.4.0-2", marks a package whose packaging is versioned
  // apart from the program, and Debian names that changelog differently. A version without "-"
  // counts as native and gets the plain name.
  EXPECT_EQ("changelog", ChangelogName("1.4.0"));
  EXPECT_EQ("changelog.Debian", ChangelogName("1.4.0-2"));
  EXPECT_EQ(
      "star-field (1.4.0) unstable; urgency=medium\n\n"
      "  * Version 1.4.0, packaged by apppack.\n\n"
      " -- Ada <ada@example.org>  Tue, 14 Nov 2023 22:13:20 +0000\n",
      ChangelogText("star-field", "1.4.0", "Ada <ada@example.org>", when));

  // Roff's escape character and leading control characters are escaped.
  manifest.config.window_title = ".Star\\Field";
  // Without a description the NAME line uses "Web game" and the title. The title's dot stands in
  // the middle of that line, where roff takes it as text, so it stays bare; in DESCRIPTION the
  // title opens the line and needs "\&" in front, or roff would read the whole line as a request
  // and drop it. Hyphens are written "\-" so that they can be copied and searched as typed.
  manifest.description = "";
  EXPECT_EQ(
      ".TH star\\-field 6 \"\" \"1.4.0\"\n"
      ".SH NAME\n"
      "star\\-field \\- Web game .Star\\eField\n"
      ".SH SYNOPSIS\n"
      ".B star\\-field\n"
      ".SH DESCRIPTION\n"
      "\\&.Star\\eField, a web app shown by linux\\-shell through the "
      "system's WebKitGTK.\n"
      ".SH FILES\n"
      ".TP\n"
      ".I ~/.local/share/star\\-field/\n"
      "Saved data, kept when the package is removed.\n",
      ManPageText(manifest, "star-field", "1.4.0"));
}

// A desktop entry has its own escapes, so here the line break survives as "\n" and the backslash
// is doubled, unlike in the control file. With no description there is no Comment line.
TEST(ApppackDebianFilesTest, DesktopEntryText) {
  AppManifest manifest = SampleManifest();
  EXPECT_EQ(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Star\\\\Field\\nDeluxe\n"
      "Exec=/usr/games/star-field\n"
      "Icon=star-field\n"
      "Terminal=false\n"
      "Categories=Game;ArcadeGame;\n"
      "StartupWMClass=Star\\\\Field\\nDeluxe\n",
      DesktopEntryText(manifest, "/usr/games/star-field", "star-field",
                       manifest.config.name));
  manifest.config.window_title = "Star Field";
  manifest.description = "Catch stars";
  // The window class is an argument of its own and does not follow the title, since a desktop
  // matches it against the running window. An empty icon name leaves out the Icon line altogether.
  const std::string text =
      DesktopEntryText(manifest, "star-field", "", "Star Field Class");
  EXPECT_NE(std::string::npos, text.find("\nName=Star Field\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\nComment=Catch stars\n")) << text;
  EXPECT_EQ(std::string::npos, text.find("Icon=")) << text;
  EXPECT_NE(std::string::npos, text.find("\nStartupWMClass=Star Field Class\n"))
      << text;
}

// Dependencies are known for four architectures. ELF detection can also return "armel", for which
// both lists are empty, so a recognised architecture does not imply that a package can be given
// its dependencies.
TEST(ApppackDebianFilesTest, RuntimeDependsPerArchitecture) {
  for (const char* arch : {"amd64", "arm64", "armhf", "i386"}) {
    SCOPED_TRACE(arch);
    const std::vector<std::string> depends = RuntimeDepends(arch);
    for (const char* needed :
         {"libwebkit2gtk-4.1-0", "libgtk-3-0 | libgtk-3-0t64", "libx11-6",
          "libxss1", "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good",
          "gstreamer1.0-libav", "libstdc++6", "libc6"}) {
      // Elements are compared whole. The alternative "libgtk-3-0 | libgtk-3-0t64" is one entry,
      // which the control file later joins to the others with commas.
      EXPECT_NE(depends.end(),
                std::find(depends.begin(), depends.end(), needed))
          << needed;
    }
    EXPECT_EQ(std::vector<std::string>({"gstreamer1.0-plugins-bad"}),
              RuntimeRecommends(arch));
  }
  for (const char* arch : {"armel", "riscv64"}) {
    EXPECT_TRUE(RuntimeDepends(arch).empty()) << arch;
    EXPECT_TRUE(RuntimeRecommends(arch).empty()) << arch;
  }
}

TEST(ApppackDebianFilesTest, MenuIconsGoUnderAListedSizeNotAboveThem) {
  struct Case {
    uint32_t width;
    uint32_t height;
    uint32_t size;  // 0: refused
  };
  // The answer is the largest listed size that does not exceed a square icon's side: 100 gives 96,
  // 383 and 384 both give 256 because nothing is listed between 256 and 512, and 1024 is held at
  // 512. Anything not square, even 64 by 65, and anything below 16 gives 0.
  const Case cases[] = {
      {16, 16, 16},      {48, 48, 48},   {512, 512, 512}, {100, 100, 96},
      {17, 17, 16},      {127, 127, 96}, {383, 383, 256}, {384, 384, 256},
      {1024, 1024, 512}, {15, 15, 0},    {1, 1, 0},       {100, 60, 0},
      {64, 65, 0},       {512, 256, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.size, HicolorIconSize(c.width, c.height))
        << c.width << "x" << c.height;
  }
  // Each listed size is one the installed theme lists, when there is one.
  const std::string theme = ReadFile("/usr/share/icons/hicolor/index.theme");
  // A machine without the theme has nothing to compare with, so the check is passed over quietly
  // there.
  if (!theme.empty()) {
    for (uint32_t size : kHicolorSizes) {
      const std::string folder =
          std::to_string(size) + "x" + std::to_string(size) + "/apps";
      // The brackets make this match a section heading and not a mention in the theme's long list
      // of folders. An icon put under a size the theme does not list would not be found by menus.
      EXPECT_NE(std::string::npos, theme.find("[" + folder + "]")) << folder;
    }
  }
}

// Sizes are rounded up to whole KiB file by file and not on the sum: 1 byte and 1024 bytes both
// count 1, 1025 bytes count 2 and an empty file counts 0. Rounding the total of 2050 bytes would
// give 3 where the files alone make 4. The root folder itself is not counted.
TEST(ApppackDebianFilesTest, InstalledSizeCountsFilesInWholeKiB) {
  TempDir dir;
  WriteFile(dir.path() + "a", std::string(1, 'x'));
  WriteFile(dir.path() + "sub/b", std::string(1024, 'x'));
  WriteFile(dir.path() + "sub/c", std::string(1025, 'x'));
  WriteFile(dir.path() + "empty", "");
  fs::create_symlink("a", dir.path() + "link");
  // 1 + 1 + 2 + 0 for the files, 1 for sub/, 1 for the link.
  EXPECT_EQ(6u, InstalledSizeKiB(dir.path()));
}

// The first bytes of a program of this build's machine: all apppack reads of
// a program.
std::string BuildArchElf() {
  // The machine numbers and flags are the ones ArchitectureFromTheHeader checks, so what is built
  // here is recognised as BuildArch on the four named architectures.
  const std::string arch = BuildArch();
  std::string header;
  if (arch == "amd64") {
    header = ElfHeader(2, 1, 62);
  } else if (arch == "arm64") {
    header = ElfHeader(2, 1, 183);
  } else if (arch == "armhf") {
    header = ElfHeader(1, 1, 40, 0x05000400, 52);
  } else {
    header = ElfHeader(1, 1, 3, 0, 52);
  }
  // The filler gives the file some body after the header. As the header names no section table,
  // the file also counts as having no symbols, which keeps runs with it free of messages about
  // stripping.
  return header + std::string(2000, '\x01');
}

// An app folder and an installed program folder made by the test; the
// program files are ELF headers of this build's machine.
struct Fixture {
  // Lays out app/, program/ and out/ side by side under one temporary folder. A test changes files
  // or the path members after construction and before Run, which reads the members afresh each
  // time. The output folder has to exist beforehand, as PackApp refuses to make it.
  Fixture() {
    app = dir.path() + "app/";
    program = dir.path() + "program/";
    out = dir.path() + "out/";
    fs::create_directories(out);
    fs::create_directories(program + "webext");
    WriteFile(program + "linux-shell", BuildArchElf());
    WriteFile(program + "webext/shell_webext.so", BuildArchElf());
    // Turning devtools off keeps the error stream empty on success, so tests can compare it with
    // "". The author serves as the Debian maintainer. Both icon keys are set, and app-icon is then
    // the one that goes into the desktop menu.
    WriteFile(app + "package.json",
              R"({"name": "Star Field", "id": "star-field",
                  "version": "1.4.0", "app-icon": "www/icon.png",
                  "author": "Ada <ada@example.org>",
                  "enable-devtools": false,
                  "window": {"window-icon": "icons/small.png"}})");
    WriteFile(app + "www/index.html", "<h1>stars</h1>");
    WriteFile(app + "www/js/game.js", "play();");
    // This icon lies inside www/, so it is packed twice: in the bundle with the rest of www/ and
    // as a loose file at the same path. The window icon below lies outside www/ and is only packed
    // loose.
    WriteFile(app + "www/icon.png", PngHead(64, 64));
    WriteFile(app + "icons/small.png", PngHead(16, 16));
    // Nothing in package.json refers to this file, so it has to stay out of each output.
    WriteFile(app + "notes.txt", "not part of the app");
    // The mixed case checks that extensions are recognised by their ".ext.so" ending whatever the
    // case, and that the copy keeps the name as written.
    WriteFile(app + "Stars.EXT.so", BuildArchElf());
  }

  struct Result {
    int code;
    std::string out;
    std::string err;
  };

  // Packs the app as the command line would, but within the test process. Temporary files stand in
  // for standard output and standard error, so the two streams can be checked separately and
  // exactly.
  Result Run(bool folder, bool tar, bool deb, bool keep_www = false) {
    PackRequest request;
    request.app_dir = app;
    request.program_dir = program;
    request.output_dir = out;
    request.make_folder = folder;
    request.make_tarball = tar;
    request.make_deb = deb;
    request.keep_www = keep_www;
    FILE* out_file = tmpfile();
    FILE* err_file = tmpfile();
    Result result;
    result.code = PackApp(request, out_file, err_file);
    result.out = Slurp(out_file);
    result.err = Slurp(err_file);
    return result;
  }

  // Runs a command line and returns its standard output.
  std::string Output(const std::string& command_line) {
    // The redirection is added at the end, so for a pipeline it applies to the last command, and
    // that command's exit code is the one checked. The file lies beside out/ and not in it, so
    // listings of the output folder are not disturbed; each call overwrites the result of the one
    // before.
    const std::string file = dir.path() + "command-output";
    EXPECT_EQ(0, RunCommand(command_line + " >'" + file + "'")) << command_line;
    return ReadFile(file);
  }

  TempDir dir;
  std::string app;
  std::string program;
  std::string out;
};

// Every entry below |root| (folders end in "/"), or only its own entries.
std::vector<std::string> Listing(const std::string& root,
                                 bool recursive = true) {
  // The root must end in "/", since its length is cut off the front of each path; without it the
  // names would begin with a slash. Sorting is needed because folder iteration has no fixed order.
  // It goes by bytes, so "." comes before capitals and capitals before small letters:
  // ".apppack-ready-folder", "Stars.EXT.so", "assets.dat".
  std::vector<std::string> names;
  if (!recursive) {
    // The folder test follows links, so a link to a folder is listed with a trailing "/" like a
    // real one. Tests that must tell them apart use Snapshot.
    for (const auto& entry : fs::directory_iterator(root)) {
      names.push_back(entry.path().filename().string() +
                      (entry.is_directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    names.push_back(entry.path().string().substr(root.size()) +
                    (entry.is_directory() ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// apppack's error line for |error|, with {app}, {json}, {program}, {out},
// {dir} and {arch} for the fixture's paths and this build's architecture.
std::string ErrorLine(const Fixture& f, const std::string& error) {
  std::string line = "apppack: " + error + "\n";
  const std::pair<std::string, std::string> fields[] = {
      {"{app}", f.app},
      {"{program}", f.program},
      {"{json}", f.app + "package.json"},
      {"{out}", f.out},
      {"{dir}", f.dir.path()},
      {"{arch}", BuildArch()}};
  for (const auto& [key, value] : fields) {
    // Replaces a field as often as it occurs, searching from the start each time. This ends only
    // because no value contains its own key. Fields not in the table, such as "{path}" and
    // "{reason}", are left for the caller.
    for (size_t at; (at = line.find(key)) != std::string::npos;) {
      line.replace(at, key.size(), value);
    }
  }
  return line;
}

// Whether |err| is the line |expected|, where "{reason}" in it stands for the
// JSON parser's own words: any text on that one line, but some.
bool IsErrorLine(const std::string& expected, const std::string& err) {
  // Without the placeholder the whole text must match. The parser's wording belongs to a library
  // and may change with it, so only the words around it are compared.
  const size_t at = expected.find("{reason}");
  if (at == std::string::npos) {
    return err == expected;
  }
  const std::string head = expected.substr(0, at);
  const std::string tail = expected.substr(at + 8);
  // The length must exceed head and tail together, which demands at least one character of reason
  // and keeps the two comparisons from overlapping. The last condition wants the first line break
  // after the head to be the final character, so a reason spread over several lines fails.
  return err.size() > head.size() + tail.size() &&
         err.compare(0, head.size(), head) == 0 &&
         err.compare(err.size() - tail.size(), tail.size(), tail) == 0 &&
         err.find('\n', head.size()) == err.size() - 1;
}

TEST(ApppackRunTest, EachRefusalIsOneLineWithExitCodeOneAndNoOutput) {
  using Spoil = void (*)(const Fixture&);
  // Each row damages one thing in a fresh Fixture. The deb flag is set where the rule belongs to
  // Debian packages, such as the package name, the version, the maintainer and the menu icon; the
  // other rules have to hold for a folder and a tarball alone.
  struct Case {
    const char* what;
    Spoil spoil;
    bool deb;
    std::string error;  // as ErrorLine takes it
  };
  const Case cases[] = {
      {"no package.json",
       [](const Fixture& f) { fs::remove(f.app + "package.json"); }, false,
       "no package.json in '{app}'"},
      {"empty package.json",
       [](const Fixture& f) { WriteFile(f.app + "package.json", ""); }, false,
       "'{json}' is not a valid package.json (a JSON object): it is empty"},
      {"not JSON",
       [](const Fixture& f) { WriteFile(f.app + "package.json", "{name"); },
       false, "'{json}' is not a valid package.json (a JSON object): {reason}"},
      {"array root",
       [](const Fixture& f) { WriteFile(f.app + "package.json", "[]"); }, false,
       "'{json}' is not a valid package.json (a JSON object): {reason}"},
      {"no name",
       [](const Fixture& f) {
         // The replacement file drops all the fixture's other keys too. Packing stops at the first
         // problem, so a row's expected message also shows which check comes first.
         WriteFile(f.app + "package.json", R"({"id": "x1"})");
       },
       false,
       "no \"name\" field in '{json}': linux-shell needs a non-empty "
       "string"},
      {"name not a string",
       [](const Fixture& f) {
         WriteFile(f.app + "package.json", R"({"name": 7, "id": "x1"})");
       },
       false,
       "no \"name\" field in '{json}': linux-shell needs a non-empty "
       "string"},
      {"no id",
       [](const Fixture& f) {
         WriteFile(f.app + "package.json", R"({"name": "X"})");
       },
       false,
       "no \"id\" field in '{json}': linux-shell needs a non-empty "
       "string"},
      {"id that makes no package name",
       [](const Fixture& f) {
         // This file has no author either, and a package is asked for, yet the message is about
         // the id. The package name is therefore checked before the maintainer; with the order
         // turned round, this row and the two Debian version rows would report the author.
         WriteFile(f.app + "package.json",
                   R"({"name": "X", "id": "Star_Field"})");
       },
       true,
       "the id \"Star_Field\" cannot make a Debian package name: lower-cased "
       "it is \"star_field\", but a package name holds only a-z, 0-9, '+', "
       "'-' and '.', starts with a letter or digit and is at least 2 "
       "characters long"},
      {"id with a slash",
       [](const Fixture& f) {
         WriteFile(f.app + "package.json", R"({"name": "X", "id": "a/b"})");
       },
       false,
       "the id \"a/b\" cannot name a file: it must not be \".\" or \"..\" nor "
       "hold \"/\" or control characters"},
      {"version that is no Debian version",
       [](const Fixture& f) {
         WriteFile(f.app + "package.json",
                   R"({"name": "X", "id": "x1", "version": "v2"})");
       },
       true,
       "the \"version\" \"v2\" cannot be a Debian version: it must start with "
       "a digit and hold only letters, digits and \".+~-\""},
      {"version with an empty Debian revision",
       [](const Fixture& f) {
         WriteFile(f.app + "package.json",
                   R"({"name": "X", "id": "x1", "version": "1.0-"})");
       },
       true,
       "the \"version\" \"1.0-\" cannot be a Debian version: a \"-\" must "
       "be followed by a Debian revision, such as \"1.0-1\""},
      {"bad categories",
       [](const Fixture& f) {
         WriteFile(f.app + "package.json",
                   R"({"name": "X", "id": "x1", "categories": "Game"})");
       },
       false,
       "\"categories\" in '{json}' must be a list of desktop menu categories, "
       "such as [\"Game\", \"ArcadeGame\"]"},
      {"no author for a package",
       [](const Fixture& f) {
         WriteFile(f.app + "package.json", R"({"name": "X", "id": "x1"})");
       },
       true,
       "no \"author\" in '{json}': a Debian package names its maintainer; "
       "add \"author\": \"Your Name <you@example.org>\" or {\"name\": \"Your "
       "Name\", \"email\": \"you@example.org\"} (or a \"maintainer\" key of "
       "that form)"},
      {"maintainer without an address",
       [](const Fixture& f) {
         // The author here is valid, but a "maintainer" key takes precedence and is not passed
         // over when it is incomplete. Falling back quietly would publish the wrong contact.
         WriteFile(f.app + "package.json",
                   R"({"name": "X", "id": "x1", "author": "A <a@b.org>",
                       "maintainer": {"name": "Ada"}})");
       },
       true,
       "the \"maintainer\" in '{json}' gives no name and e-mail address for "
       "the Debian package's maintainer: write \"Your Name "
       "<you@example.org>\" or {\"name\": \"Your Name\", \"email\": "
       "\"you@example.org\"}"},
      {"licence that is no string",
       [](const Fixture& f) {
         WriteFile(f.app + "package.json",
                   R"({"name": "X", "id": "x1", "license": {"type": "MIT"}})");
       },
       false,
       "\"license\" in '{json}' must be a string such as \"MIT\" (an SPDX "
       "licence expression) or \"UNLICENSED\""},
      {"missing icon",
       [](const Fixture& f) { fs::remove(f.app + "www/icon.png"); }, false,
       "the icon \"www/icon.png\" named by \"app-icon\" is missing in "
       "'{app}'"},
      {"icon outside the app",
       [](const Fixture& f) {
         // No such file exists beside the app folder, and still the message is not that it is
         // missing. The path's form is judged before the disk is looked at.
         WriteFile(f.app + "package.json",
                   R"({"name": "X", "id": "x1", "app-icon": "../icon.png"})");
       },
       false,
       "the icon \"../icon.png\" named by \"app-icon\" must be a relative path "
       "inside the app folder"},
      {"icon that is no PNG",
       [](const Fixture& f) { WriteFile(f.app + "icons/small.png", "GIF89a"); },
       false,
       "the icon '{app}icons/small.png' named by \"window-icon\" is not a PNG "
       "file"},
      {"menu icon that is not square",
       [](const Fixture& f) {
         WriteFile(f.app + "www/icon.png", PngHead(100, 60));
       },
       true,
       "the icon '{app}www/icon.png' named by \"app-icon\" is 100x60 pixels, "
       "which no desktop menu shows: a menu icon must be square and at least "
       "16x16 (16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256 or 512 "
       "fit exactly; other sizes go under the next smaller one)"},
      {"menu icon too small",
       [](const Fixture& f) {
         // With no "app-icon" in this file the window icon becomes the menu icon, so it has to
         // meet the menu's size rule and the message names "window-icon" as the key.
         WriteFile(f.app + "package.json",
                   R"({"name": "X", "id": "x1", "author": "A <a@b.org>",
                       "window": {"window-icon": "icons/small.png"}})");
         WriteFile(f.app + "icons/small.png", PngHead(8, 8));
       },
       true,
       "the icon '{app}icons/small.png' named by \"window-icon\" is 8x8 "
       "pixels, which no desktop menu shows: a menu icon must be square and "
       "at least 16x16 (16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256 "
       "or 512 fit exactly; other sizes go under the next smaller one)"},
      {"no program",
       [](const Fixture& f) { fs::remove(f.program + "linux-shell"); }, false,
       "'{program}' is not an installed linux-shell (what \"cmake --install\" "
       "of its build gives): it has no linux-shell program"},
      {"program that is no ELF",
       [](const Fixture& f) {
         // The file is there but has no ELF header, which gets a message different from the one
         // for an absent program.
         WriteFile(f.program + "linux-shell", "#!/bin/sh\n");
       },
       false,
       "'{program}' is not an installed linux-shell (what \"cmake --install\" "
       "of its build gives): linux-shell in it is not a program for a known "
       "architecture"},
      {"no web-process module",
       [](const Fixture& f) {
         fs::remove(f.program + "webext/shell_webext.so");
       },
       false,
       "'{program}' is not an installed linux-shell (what \"cmake --install\" "
       "of its build gives): it has no webext/shell_webext.so"},
      {"neither www nor assets.dat",
       [](const Fixture& f) { fs::remove_all(f.app + "www"); }, false,
       "'{app}' holds neither www/ nor assets.dat"},
      {"extension for another machine",
       [](const Fixture& f) {
         // The machine number is the risc-v one from the header test, which has no Debian name
         // here. An extension has to match the program's architecture, as it is loaded into that
         // process.
         WriteFile(f.app + "Stars.EXT.so", ElfHeader(2, 1, 243));
       },
       false,
       "the extension '{app}Stars.EXT.so' is built for no known "
       "architecture, the program for {arch}"},
      {"missing output folder", [](const Fixture& f) { fs::remove_all(f.out); },
       false, "the output folder '{out}' does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture fixture;
    c.spoil(fixture);
    const std::string expected = ErrorLine(fixture, c.error);
    // The folder and the tarball are asked for in every row, so a late refusal would leave one of
    // them behind and be noticed below.
    const Fixture::Result result = fixture.Run(true, true, c.deb);
    EXPECT_EQ(1, result.code);
    EXPECT_TRUE(IsErrorLine(expected, result.err))
        << "expected: " << expected << "got: " << result.err;
    EXPECT_EQ("", result.out);
    // The last row removes the output folder itself, and then there is nothing to look into.
    if (fs::exists(fixture.out)) {
      EXPECT_TRUE(fs::is_empty(fixture.out));
    }
  }
}

// Icons are copied to the same relative path in the output, which brings two rules: the file must
// really lie in the app folder once links are resolved, and its path must not be one that apppack
// fills itself.
TEST(ApppackRunTest, IconsMustLieInTheAppFolderAndNotTakeApppacksNames) {
  using Setup = void (*)(const Fixture&);
  struct Case {
    const char* icon;
    Setup setup;
    std::string error;  // as ErrorLine takes it; empty: packed
  };
  // Both shared texts begin with the quote that closes the icon's name, so each row supplies the
  // opening words and the name.
  const std::string reserved =
      "\" named by \"app-icon\" would take the place of a file apppack "
      "writes (linux-shell, webext/, package.json, assets.dat, *.ext.so, "
      ".apppack-ready-folder): give it another name";
  const std::string leads_out =
      "\" named by \"app-icon\" leads out of the app folder '{app}' through "
      "a link";
  // Where a link ends decides, not that there is one. "up/app/icons/small.png" leaves the app
  // folder through ".." and comes back into it, so it is packed. Reserved names count at the top
  // level and under webext/: "icons/linux-shell" and "icons/icon.ext.so" are fine, as is
  // "linux-shell.png", while "Icon.EXT.so" is caught despite its capitals.
  const Case cases[] = {
      {"lnk/secret.png",
       [](const Fixture& f) {
         WriteFile(f.dir.path() + "outside/secret.png", PngHead(48, 48));
         fs::create_symlink(f.dir.path() + "outside", f.app + "lnk");
       },
       "the icon \"lnk/secret.png" + leads_out},
      {"secret.png",
       [](const Fixture& f) {
         WriteFile(f.dir.path() + "outside/secret.png", PngHead(48, 48));
         fs::create_symlink(f.dir.path() + "outside/secret.png",
                            f.app + "secret.png");
       },
       "the icon \"secret.png" + leads_out},
      {"lnk/small.png",
       [](const Fixture& f) { fs::create_symlink("icons", f.app + "lnk"); },
       ""},
      {"alias.png",
       [](const Fixture& f) {
         fs::create_symlink("icons/small.png", f.app + "alias.png");
       },
       ""},
      {"up/app/icons/small.png",
       [](const Fixture& f) { fs::create_symlink("..", f.app + "up"); }, ""},
      {"linux-shell",
       [](const Fixture& f) {
         WriteFile(f.app + "linux-shell", PngHead(48, 48));
       },
       "the icon \"linux-shell" + reserved},
      {"package.json", [](const Fixture&) {},
       "the icon \"package.json" + reserved},
      {"assets.dat",
       [](const Fixture& f) {
         WriteFile(f.app + "assets.dat", PngHead(48, 48));
       },
       "the icon \"assets.dat" + reserved},
      {"webext/shell_webext.so",
       [](const Fixture& f) {
         WriteFile(f.app + "webext/shell_webext.so", PngHead(48, 48));
       },
       "the icon \"webext/shell_webext.so" + reserved},
      {"webext/icon.png",
       [](const Fixture& f) {
         WriteFile(f.app + "webext/icon.png", PngHead(48, 48));
       },
       "the icon \"webext/icon.png" + reserved},
      {"Icon.EXT.so",
       [](const Fixture& f) {
         WriteFile(f.app + "Icon.EXT.so", PngHead(48, 48));
       },
       "the icon \"Icon.EXT.so" + reserved},
      {".apppack-ready-folder",
       [](const Fixture& f) {
         WriteFile(f.app + ".apppack-ready-folder", PngHead(48, 48));
       },
       "the icon \".apppack-ready-folder" + reserved},
      {"linux-shell.png",
       [](const Fixture& f) {
         WriteFile(f.app + "linux-shell.png", PngHead(48, 48));
       },
       ""},
      {"icons/linux-shell",
       [](const Fixture& f) {
         WriteFile(f.app + "icons/linux-shell", PngHead(48, 48));
       },
       ""},
      {"icons/icon.ext.so",
       [](const Fixture& f) {
         WriteFile(f.app + "icons/icon.ext.so", PngHead(48, 48));
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    Fixture f;
    c.setup(f);
    // Written after the setup, so it holds in each row. It is also why the "package.json" row
    // needs no setup: that file exists but is no PNG, and the expected message shows that the
    // reserved name is checked before the content.
    WriteFile(f.app + "package.json",
              std::string(R"({"name": "Star Field", "id": "star-field",
                              "version": "1.4.0", "enable-devtools": false,
                              "app-icon": ")") +
                  c.icon + "\"}");
    const Fixture::Result result = f.Run(true, false, false);
    if (!c.error.empty()) {
      EXPECT_EQ(1, result.code);
      EXPECT_EQ(ErrorLine(f, c.error), result.err);
      EXPECT_TRUE(fs::is_empty(f.out));
      continue;
    }
    ASSERT_EQ(0, result.code) << result.err;
    const std::string folder = f.out + "star-field-1.4.0-" + BuildArch() + "/";
    const std::string icon = ReadFile(f.app + c.icon);
    // Makes sure the source was really read as a PNG. Otherwise two failed reads, both empty,
    // would compare as equal in the next line.
    EXPECT_EQ(0u, icon.find("\x89PNG"));
    EXPECT_EQ(icon, ReadFile(folder + c.icon));
    // The program must still be the program, which would not hold if an icon had been copied over
    // it.
    EXPECT_EQ(BuildArchElf(), ReadFile(folder + "linux-shell"));
  }
}

TEST(ApppackRunTest, ReadyFolderAndTarballHoldTheAppAndNothingElse) {
  Fixture f;
  const std::string name = std::string("star-field-1.4.0-") + BuildArch();
  Fixture::Result result = f.Run(true, true, false);
  ASSERT_EQ(0, result.code) << result.err;
  EXPECT_EQ("", result.err);  // devtools off: no warning
  // The paths are printed with the tarball first and the folder last, one to a line.
  EXPECT_EQ(f.out + name + ".tar.gz\n" + f.out + name + "\n", result.out);
  const std::vector<std::string> expected = {
      "Stars.EXT.so", "assets.dat",   "icons/",  "icons/small.png",
      "linux-shell",  "package.json", "webext/", "webext/shell_webext.so",
      "www/",         "www/icon.png"};
  // The folder alone carries apppack's mark.
  std::vector<std::string> in_folder = expected;
  // It goes to the front because "." sorts before letters. The mark lets a later run recognise the
  // folder as its own and replace it; the tarball leaves it out, as it is of no use to those who
  // unpack it.
  in_folder.insert(in_folder.begin(), ".apppack-ready-folder");
  EXPECT_EQ(in_folder, Listing(f.out + name + "/"));
  EXPECT_EQ(std::vector<std::string>({name + ".tar.gz", name + "/"}),
            Listing(f.out, false));
  EXPECT_TRUE(fs::status(f.out + name + "/linux-shell").permissions() ==
              (fs::perms::owner_all | fs::perms::group_read |
               fs::perms::group_exec | fs::perms::others_read |
               fs::perms::others_exec));

  // The bundle holds www/ (with digests: assetpack's verify checks them).
  const std::string bundle = f.out + name + "/assets.dat";
  EXPECT_EQ("icon.png\nindex.html\njs/game.js\n",
            f.Output(std::string(ASSETPACK_EMULATOR) + " '" + ASSETPACK_PATH +
                     "' list '" + bundle + "' | cut -f1"));
  EXPECT_EQ(0,
            RunCommand(std::string(ASSETPACK_EMULATOR) + " '" + ASSETPACK_PATH +
                       "' verify '" + bundle + "' >/dev/null"));

  // In the verbose listing the second column is the owner and group and the sixth is the name.
  // Numeric 0/0 shows that the builder's own user does not get into the archive.
  std::string tar_listing = f.Output("tar -tzvf '" + f.out + name +
                                     ".tar.gz' | awk '{print $2, $6}'");
  EXPECT_NE(std::string::npos,
            tar_listing.find("0/0 " + name + "/linux-shell\n"))
      << tar_listing;
  // One line more than the expected entries, for the top folder itself: 10 + 1 = 11. A stray
  // entry, the folder's mark included, would raise the count.
  EXPECT_EQ(expected.size() + 1,
            static_cast<size_t>(
                std::count(tar_listing.begin(), tar_listing.end(), '\n')))
      << tar_listing;

  // Again with loose files, over the existing outputs.
  WriteFile(f.app + "package.json",
            R"({"name": "Star Field", "id": "star-field",
                "version": "1.4.0"})");
  // The new package.json leaves out the devtools key, which brings the warning for the default,
  // and names no icons.
  result = f.Run(true, true, false, true);
  ASSERT_EQ(0, result.code) << result.err;
  EXPECT_EQ("apppack: warning: \"enable-devtools\" is on in '" + f.app +
                "package.json' (the default): the app opens a debugging port "
                "on 127.0.0.1:9222; set it to false for players\n",
            result.err);
  // assets.dat and icons/ from the first run are gone, so the old folder was replaced as a whole
  // and not written over. www/icon.png is there now simply as part of www/.
  EXPECT_EQ(
      std::vector<std::string>(
          {".apppack-ready-folder", "Stars.EXT.so", "linux-shell",
           "package.json", "webext/", "webext/shell_webext.so", "www/",
           "www/icon.png", "www/index.html", "www/js/", "www/js/game.js"}),
      Listing(f.out + name + "/"));
  EXPECT_EQ(std::vector<std::string>({name + ".tar.gz", name + "/"}),
            Listing(f.out, false));
}

// Everything below |root| without following links: each entry's relative
// path and its content, link target or "folder".
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().string().substr(root.size());
    // Links are tested first because the folder test follows them: a link to a folder would
    // otherwise be recorded as "folder", and replacing it by a real folder would go unnoticed.
    if (entry.is_symlink()) {
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "folder";
    } else {
      entries[name] = "file: " + ReadFile(entry.path().string());
    }
  }
  return entries;
}

// Guards the user's files. An existing folder may be replaced only if it carries apppack's mark,
// and a tarball or package only if a regular file is there; links, unmarked folders and anything
// that overlaps the app folder are refused. A refused run must leave the complete temporary tree
// as it was.
TEST(ApppackRunTest, OutputsReplaceOnlyWhatApppackMadeAndNeverTheApp) {
  // The values index the array of output names below, so the two orders must agree.
  enum Output { kFolder, kTar, kDeb };
  // Puts something at |path|, where the output goes, or moves the app or
  // the output folder.
  using Setup = void (*)(Fixture & f, const std::string& path);
  struct Case {
    const char* what;
    Output output;
    bool all;  // asks for all three outputs, not only |output|
    Setup setup;
    std::string error;  // as ErrorLine takes it, {path} for the output's
  };
  const std::string in_the_way = "'{path}' is in the way: it is ";
  const std::string move_it = "; move it away or remove it";
  const std::string inside_app =
      "'{path}' lies inside the app folder '{app}', which apppack reads: "
      "choose another --output";
  // Writing a file below the path makes the path a folder, one without the mark.
  const auto foreign_folder = [](Fixture&, const std::string& path) {
    WriteFile(path + "/notes.txt", "mine");
  };
  const auto regular_file = [](Fixture&, const std::string& path) {
    WriteFile(path, "made before");
  };
  // Moves the output folder after the path was worked out and handed over, which is why the loop
  // works the path out again after the setup.
  const auto out_in_app = [](Fixture& f, const std::string&) {
    f.out = f.app + "dist/";
    fs::create_directories(f.out);
  };
  const Case cases[] = {
      {"a ready folder apppack made", kFolder, false,
       [](Fixture& f, const std::string& path) {
         // The folder comes from a real run, so its mark is the one apppack writes. An ASSERT in
         // this function leaves only the function, not the test.
         ASSERT_EQ(0, f.Run(true, false, false).code);
         WriteFile(path + "/stale.txt", "from the last run");
       },
       ""},
      {"a folder apppack did not make", kFolder, false, foreign_folder,
       in_the_way + "a folder apppack did not make" + move_it},
      {"a folder apppack did not make, all outputs", kFolder, true,
       foreign_folder, in_the_way + "a folder apppack did not make" + move_it},
      {"a file", kFolder, false, regular_file, in_the_way + "a file" + move_it},
      {"a link to a ready folder", kFolder, false,
       [](Fixture& f, const std::string& path) {
         // The link's target carries the mark, yet the link is refused. The mark must be on a real
         // folder at the path itself, or a replacement could reach files elsewhere.
         WriteFile(f.dir.path() + "elsewhere/.apppack-ready-folder", "");
         WriteFile(f.dir.path() + "elsewhere/notes.txt", "mine");
         fs::create_directory_symlink(f.dir.path() + "elsewhere", path);
       },
       in_the_way + "a link" + move_it},
      {"the app folder, a ready folder", kFolder, false,
       [](Fixture& f, const std::string& path) {
         // The app folder is moved to where the output goes and given the mark. Going by the mark
         // alone, packing would replace its own source, so the overlap with the app folder has to
         // be checked as well.
         WriteFile(f.app + ".apppack-ready-folder", "");
         fs::rename(f.app, path);
         f.app = path + "/";
       },
       "'{path}' is or holds the app folder '{app}': choose another --output"},
      {"a ready folder holding the app folder", kFolder, false,
       [](Fixture& f, const std::string& path) {
         WriteFile(path + "/.apppack-ready-folder", "");
         // Here the app lies one level down in a marked folder. Replacing the outer folder would
         // take the source away with it, so holding the app is refused just like being it.
         fs::rename(f.app, path + "/src");
         f.app = path + "/src/";
       },
       "'{path}' is or holds the app folder '{app}': choose another --output"},
      {"output folder inside the app folder", kFolder, false, out_in_app,
       inside_app},
      {"a tarball made before", kTar, false, regular_file, ""},
      {"a folder", kTar, false, foreign_folder,
       in_the_way + "a folder" + move_it},
      {"a link to a file", kTar, false,
       [](Fixture& f, const std::string& path) {
         WriteFile(f.dir.path() + "elsewhere.tar.gz", "mine");
         fs::create_symlink(f.dir.path() + "elsewhere.tar.gz", path);
       },
       in_the_way + "a link" + move_it},
      {"output folder inside the app folder", kTar, false, out_in_app,
       inside_app},
      {"a package made before", kDeb, false, regular_file, ""},
      {"a folder", kDeb, false, foreign_folder,
       in_the_way + "a folder" + move_it},
      {"a folder, all outputs", kDeb, true, foreign_folder,
       in_the_way + "a folder" + move_it},
      {"a link to a folder", kDeb, false,
       [](Fixture& f, const std::string& path) {
         WriteFile(f.dir.path() + "elsewhere/notes.txt", "mine");
         fs::create_directory_symlink(f.dir.path() + "elsewhere", path);
       },
       in_the_way + "a link" + move_it},
      {"output folder inside the app folder", kDeb, false, out_in_app,
       inside_app},
  };
  const bool have_dpkg_deb = RunCommand("command -v dpkg-deb >/dev/null") == 0;
  const std::string name = std::string("star-field-1.4.0-") + BuildArch();
  const std::string files[] = {
      name, name + ".tar.gz",
      "star-field_1.4.0_" + std::string(BuildArch()) + ".deb"};
  for (const Case& c : cases) {
    SCOPED_TRACE(files[c.output] + ": " + c.what);
    // Only the rows that should produce a package need dpkg-deb. Refusals are tested without it
    // too, so they must come before the tool is called.
    if (c.error.empty() && (c.output == kDeb || c.all) && !have_dpkg_deb) {
      continue;
    }
    Fixture f;
    c.setup(f, f.out + files[c.output]);
    const std::string path = f.out + files[c.output];
    // Taken after the setup and before the run, so the comparison shows only what PackApp changed.
    const std::map<std::string, std::string> before = Snapshot(f.dir.path());
    const Fixture::Result result =
        f.Run(c.all || c.output == kFolder, c.all || c.output == kTar,
              c.all || c.output == kDeb);
    if (!c.error.empty()) {
      std::string expected = ErrorLine(f, c.error);
      // ErrorLine leaves "{path}" in place since it does not know the output's path. The error
      // texts have to contain it, as replacing at a position that was not found throws.
      expected.replace(expected.find("{path}"), 6, path);
      EXPECT_EQ(1, result.code);
      EXPECT_EQ(expected, result.err);
      EXPECT_EQ("", result.out);
      // Nothing made, nothing changed.
      EXPECT_EQ(before, Snapshot(f.dir.path()));
      continue;
    }
    ASSERT_EQ(0, result.code) << result.err;
    // The rows that ask for all outputs are refusals, so a successful run prints exactly one path.
    EXPECT_EQ(path + "\n", result.out);
    EXPECT_EQ(std::vector<std::string>(
                  {files[c.output] + (c.output == kFolder ? "/" : "")}),
              Listing(f.out, false));
    if (c.output == kFolder) {
      const std::vector<std::string> listing = Listing(path + "/");
      EXPECT_EQ(1, std::count(listing.begin(), listing.end(),
                              ".apppack-ready-folder"));
      // The file added after the first run must be gone, which shows that contents are not merged.
      EXPECT_EQ(0, std::count(listing.begin(), listing.end(), "stale.txt"));
    } else {
      // A regular file in the way held plain text, so the first bytes tell whether it was
      // replaced: gzip data begins with the two bytes 1f 8b and a Debian package with the 7
      // characters "!<arch>".
      const std::string head = ReadFile(path).substr(0, 7);
      EXPECT_EQ(c.output == kTar ? std::string("\x1f\x8b") : "!<arch>",
                head.substr(0, c.output == kTar ? 2 : 7));
    }
  }
}

// CommitOutput takes its rename functions as an argument, and the test makes chosen ones fail. If
// the two folders cannot be exchanged in one step, the old one is moved aside, the new one moved
// in and, if that fails, the old one moved back. The rows break these steps one after another and
// check that the old folder's content survives.
TEST(ApppackOutputCommitTest, ReplacingInStepsPutsTheOldFolderBack) {
  struct Case {
    const char* what;
    bool exchange;                // the file system exchanges in one step
    std::set<std::string> fails;  // renames from these fail
    bool replaced;
    std::string error;        // {final}; empty: none
    bool left_aside = false;  // the old folder is left beside, as it says
  };
  const Case cases[] = {
      {"exchange", true, {}, true, ""},
      {"in steps", false, {}, true, ""},
      {"old folder cannot move aside",
       false,
       {"final"},
       false,
       "cannot replace '{final}': Invalid cross-device link"},
      {"new folder cannot take its place",
       false,
       {"staged"},
       false,
       "cannot replace '{final}': Invalid cross-device link"},
      {"nor can the old one go back",
       false,
       {"staged", "aside"},
       false,
       "cannot replace '{final}': Invalid cross-device link; the old folder "
       "is now '{final}.apppack-old-",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string final_path = dir.path() + "ready";
    const std::string staged = dir.path() + "staging/ready";
    WriteFile(final_path + "/.apppack-ready-folder", "");
    WriteFile(final_path + "/old.txt", "old");
    WriteFile(staged + "/.apppack-ready-folder", "");
    WriteFile(staged + "/new.txt", "new");
    RenameCalls calls = SystemRenameCalls();
    if (!c.exchange) {
      // Stands for a file system that does not support the exchange, so the commit has to go on in
      // steps.
      calls.exchange = [](const std::string&, const std::string&) {
        errno = EINVAL;
        return -1;
      };
    }
    const RenameCalls system = SystemRenameCalls();
    // Tells the steps apart by what is being moved: the final path on its way aside, the staged
    // folder on its way in, or else the set-aside folder on its way back. With "staged" failing
    // alone the third step restores the old folder; with "aside" failing too it cannot.
    calls.rename = [&](const std::string& from, const std::string& to) {
      const std::string label = from == staged       ? "staged"
                                : from == final_path ? "final"
                                                     : "aside";
      if (c.fails.count(label)) {
        // This error's text is what the table expects after the colon, so the code has to survive
        // until the message is made, even when another rename follows.
        errno = EXDEV;
        return -1;
      }
      return system.rename(from, to);
    };
    std::string error;
    try {
      CommitOutput(staged, final_path, OutputKind::kFolder, calls);
    } catch (const PackError& e) {
      error = e.what();
    }
    std::string expected = c.error;
    for (size_t at; (at = expected.find("{final}")) != std::string::npos;) {
      expected.replace(at, 7, final_path);
    }
    const std::vector<std::string> listing = Listing(dir.path(), false);
    // The name of the set-aside folder ends in something the test cannot know, so only the start
    // of the message is compared and the path is then read out of it.
    if (c.left_aside) {
      // Then the message ends with the folder's path, in quotes.
      ASSERT_EQ(0u, error.rfind(expected, 0)) << error;
      ASSERT_EQ('\'', error.back());
      // Searching back from just before the closing quote finds the opening one. For "x 'ab'", 6
      // characters long, the quote is found at 2 and the path has 6 - 2 - 2 = 2 characters.
      const size_t open = error.rfind('\'', error.size() - 2);
      const std::string aside = error.substr(open + 1, error.size() - open - 2);
      // The final path is gone and the old folder stands beside it under its new name, with the
      // staged folder still in staging/. The message is then the user's only pointer to the old
      // content.
      EXPECT_EQ(std::vector<std::string>(
                    {fs::path(aside).filename().string() + "/", "staging/"}),
                listing);
      EXPECT_EQ("old", ReadFile(aside + "/old.txt"));
      continue;
    }
    EXPECT_EQ(expected, error);
    // After a refusal as after a success there must be one complete folder at the final path,
    // either the new one or the old one.
    EXPECT_EQ(c.replaced ? "new" : "old",
              ReadFile(final_path + (c.replaced ? "/new.txt" : "/old.txt")));
    // No folder set aside is left behind.
    EXPECT_EQ(std::vector<std::string>({"ready/", "staging/"}), listing);
  }
}

// Opens the finished package with dpkg-deb itself, so the archive's form is checked by the tool
// that will install it and not by the code that wrote it.
TEST(ApppackRunTest, DebianPackageLayoutAndControl) {
  Fixture f;
  if (RunCommand("command -v dpkg-deb >/dev/null") != 0) {
    GTEST_SKIP() << "dpkg-deb is not installed";
  }
  const std::string arch = BuildArch();
  Fixture::Result result = f.Run(false, false, true);
  ASSERT_EQ(0, result.code) << result.err;
  const std::string deb = f.out + "star-field_1.4.0_" + arch + ".deb";
  EXPECT_EQ(deb + "\n", result.out);
  EXPECT_EQ(std::vector<std::string>({"star-field_1.4.0_" + arch + ".deb"}),
            Listing(f.out, false));

  // The single quotes keep the shell from expanding the ${...} fields, and the doubled backslashes
  // pass "\n" on for dpkg-deb to interpret.
  EXPECT_EQ("star-field\n1.4.0\n" + arch + "\n",
            f.Output("dpkg-deb --showformat='${Package}\\n${Version}\\n"
                     "${Architecture}\\n' --show '" +
                     deb + "'"));
  const std::string depends =
      f.Output("dpkg-deb --field '" + deb + "' Depends");
  EXPECT_NE(std::string::npos, depends.find("libwebkit2gtk-4.1-0")) << depends;
  EXPECT_EQ("Ada <ada@example.org>\n",
            f.Output("dpkg-deb --field '" + deb + "' Maintainer"));
  // Prints mode, owner and path, and for a link also the arrow and the target, which are columns 7
  // and 8. Sizes and times are left out because they vary.
  const std::string contents =
      f.Output("dpkg-deb --contents '" + deb +
               "' | awk '{print $1, $2, $6 ($7 ? \" \" $7 \" \" $8 : \"\")}'");
  // Only the program is executable; libraries and data are not. The launcher is a link into /opt,
  // and the manual page is under man6 because an app without categories counts as a game.
  for (const char* line :
       {"drwxr-xr-x root/root ./opt/star-field/\n",
        "-rwxr-xr-x root/root ./opt/star-field/linux-shell\n",
        "-rw-r--r-- root/root ./opt/star-field/assets.dat\n",
        "-rw-r--r-- root/root ./opt/star-field/Stars.EXT.so\n",
        "-rw-r--r-- root/root ./opt/star-field/webext/shell_webext.so\n",
        "-rw-r--r-- root/root ./opt/star-field/www/icon.png\n",
        "-rw-r--r-- root/root ./opt/star-field/icons/small.png\n",
        "lrwxrwxrwx root/root ./usr/games/star-field -> "
        "/opt/star-field/linux-shell\n",
        "-rw-r--r-- root/root ./usr/share/doc/star-field/copyright\n",
        "-rw-r--r-- root/root ./usr/share/doc/star-field/changelog.gz\n",
        "-rw-r--r-- root/root ./usr/share/man/man6/star-field.6.gz\n",
        "-rw-r--r-- root/root ./usr/share/applications/star-field.desktop\n",
        "-rw-r--r-- root/root "
        "./usr/share/icons/hicolor/64x64/apps/star-field.png\n"}) {
    EXPECT_NE(std::string::npos, contents.find(line)) << line << contents;
  }
  // The page is in the package, but inside assets.dat and not as a loose file.
  EXPECT_EQ(std::string::npos, contents.find("notes.txt")) << contents;
  EXPECT_EQ(std::string::npos, contents.find("www/index.html")) << contents;

  // Installed-Size is what the package unpacks to.
  const std::string root = f.dir.path() + "unpacked/";
  ASSERT_EQ(0, RunCommand("dpkg-deb -x '" + deb + "' '" + root + "'"));
  const uint64_t installed =
      std::stoull(f.Output("dpkg-deb --field '" + deb + "' Installed-Size"));
  // InstalledSizeKiB leaves out the root it is given, so 2 is added for the opt and usr folders
  // themselves.
  EXPECT_EQ(InstalledSizeKiB(root + "opt") + InstalledSizeKiB(root + "usr") + 2,
            installed);
  // package.json names no categories, so "Game" is the default. The name also serves as the window
  // class, as there is no window title.
  EXPECT_EQ(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Star Field\n"
      "Exec=/usr/games/star-field\n"
      "Icon=star-field\n"
      "Terminal=false\n"
      "Categories=Game;\n"
      "StartupWMClass=Star Field\n",
      ReadFile(root + "usr/share/applications/star-field.desktop"));
  // The compressed files are whole, without a name or time inside.
  EXPECT_NE(std::string::npos,
            f.Output("zcat '" + root + "usr/share/doc/star-field/changelog.gz'")
                .find("star-field (1.4.0) unstable; urgency=medium\n"));
  // If gzip stored a name, the listing would show it bare, without a slash; if not, it shows the
  // file's own path, which has slashes. awk prints only the first kind, so empty output means that
  // no name was stored and builds do not differ by it.
  EXPECT_EQ("", f.Output("gzip --list --name '" + root +
                         "usr/share/man/man6/star-field.6.gz' | "
                         "awk 'NR == 2 && $NF != \"\" && $NF !~ /\\// "
                         "{print $NF}'"));
}

TEST(ApppackRunTest, MenuIconOfAnUnlistedSizeGoesUnderTheNextSmallerOne) {
  Fixture f;
  if (RunCommand("command -v dpkg-deb >/dev/null") != 0) {
    GTEST_SKIP() << "dpkg-deb is not installed";
  }
  WriteFile(f.app + "www/icon.png", PngHead(100, 100));
  Fixture::Result result = f.Run(false, false, true);
  ASSERT_EQ(0, result.code) << result.err;
  const std::string deb = f.out + "star-field_1.4.0_" + BuildArch() + ".deb";
  // Collects each PNG installed as an icon, so the comparison also shows that there is just one:
  // the menu icon under 96x96, with no copy under 100x100 and none of the window icon.
  const std::string icons =
      f.Output("dpkg-deb --contents '" + deb +
               "' | awk '{print $6}' | grep '^./usr/share/icons/.*png$'");
  EXPECT_EQ("./usr/share/icons/hicolor/96x96/apps/star-field.png\n", icons);
}

TEST(ApppackManifestTest, MaintainerFromMaintainerElseAuthorInEachForm) {
  struct Case {
    const char* keys;        // package.json members beside name and id
    std::string maintainer;  // DebianMaintainer; empty: refused
    std::string author_name;
  };
  // A name with a comma or a quote is put in quotes, with inner quotes escaped, since it would
  // otherwise split the maintainer field. An address needs one "@", no space and a domain of at
  // least two non-empty parts, so a bare host name fails. A web address after the e-mail address
  // is dropped.
  const Case cases[] = {
      {R"("author": "Ada Lovelace <ada@example.org>")",
       "Ada Lovelace <ada@example.org>", "Ada Lovelace"},
      {R"("author": " Ada <ada@example.org> (https://ada.example.org/) ")",
       "Ada <ada@example.org>", "Ada"},
      {R"("author": {"name": "Ada", "email": "ada@example.org", "url": "x"})",
       "Ada <ada@example.org>", "Ada"},
      {R"("author": "Ada", "maintainer": "Bob <bob@example.org>")",
       "Bob <bob@example.org>", "Ada"},
      {R"("author": "Lovelace, Ada <ada@example.org>")",
       "\"Lovelace, Ada\" <ada@example.org>", "Lovelace, Ada"},
      {R"("author": "Ada \"A\" L. <ada@example.org>")",
       "\"Ada \\\"A\\\" L.\" <ada@example.org>", "Ada \"A\" L."},
      {R"("author": "Ada")", "", "Ada"},
      {R"("author": "<ada@example.org>")", "", ""},
      {R"("author": "Ada <ada>")", "", "Ada"},
      {R"("author": "Ada <ada@localhost>")", "", "Ada"},
      {R"("author": "Ada <a b@example.org>")", "", "Ada"},
      {R"("author": "Ada <ada@@example.org>")", "", "Ada"},
      {R"("author": "Ada <ada@example..org>")", "", "Ada"},
      {R"("author": {"email": "ada@example.org"})", "", ""},
      {R"("author": 7)", "", ""},
      {R"("maintainer": "Ada\u0001 <ada@example.org>")", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    WriteFile(dir.path() + "package.json",
              std::string(R"({"name": "X", "id": "x1", )") + c.keys + "}");
    // Reading succeeds in all rows, including an author that is a number. A missing or unusable
    // maintainer is refused only by DebianMaintainer, so an app can still be packed as a folder or
    // a tarball. The author's name is kept even when the address is no good.
    const AppManifest manifest = ReadAppManifest(dir.path());
    EXPECT_EQ(c.author_name, manifest.author_name);
    if (c.maintainer.empty()) {
      EXPECT_THROW(DebianMaintainer(manifest, "package.json"), PackError);
    } else {
      EXPECT_EQ(c.maintainer, DebianMaintainer(manifest, "package.json"));
    }
  }
}

TEST(ApppackRunTest, UnknownKeysAreWarnedOneLineEachAndPackingGoesOn) {
  Fixture f;
  // Mixes known keys with four unknown ones. "Id" is unknown although "id" is not, as case counts.
  // Common npm keys such as "scripts" are accepted, and what is inside them is not looked at; only
  // "window" is searched one level down. Devtools are off so that no other warning appears.
  WriteFile(f.app + "package.json", R"({
      "name": "Star Field", "id": "star-field", "version": "1.4.0",
      "enable-devtools": false, "fullscreen": true, "Id": "x",
      "main": "index.html", "app-icon": "www/icon.png",
      "in-process-gpu": false, "cross-origin-isolated": false,
      "hardware-acceleration": "off", "memory-limit-mb": 300,
      "description": "Catch stars", "license": "MIT",
      "author": "Ada <ada@example.org>", "maintainer": "Ada <ada@example.org>",
      "categories": ["Game"], "scripts": {"build": "make"},
      "dependencies": {}, "private": true,
      "window": {"title": "Stars", "width": 800, "height": 600,
                 "window-icon": "icons/small.png", "start-up-fullscreen": true,
                 "fulscreen": true, "resizable": false}})");
  const Fixture::Result result = f.Run(true, false, false);
  ASSERT_EQ(0, result.code) << result.err;
  const std::string json = f.app + "package.json";
  // The order is sorted, not the file's: "Id" comes before "fullscreen", which is written first,
  // because capitals sort before small letters. Keys at the top level come before those inside
  // "window".
  EXPECT_EQ("apppack: warning: unknown key \"Id\" in '" + json +
                "': linux-shell and apppack ignore it\n"
                "apppack: warning: unknown key \"fullscreen\" in '" +
                json +
                "': linux-shell and apppack ignore it\n"
                "apppack: warning: unknown key \"fulscreen\" inside "
                "\"window\" in '" +
                json +
                "': linux-shell and apppack ignore it\n"
                "apppack: warning: unknown key \"resizable\" inside "
                "\"window\" in '" +
                json + "': linux-shell and apppack ignore it\n",
            result.err);
  EXPECT_TRUE(
      fs::is_directory(f.out + "star-field-1.4.0-" + std::string(BuildArch())));
}

// JSON of any other shape must give an empty list and not an exception. "window" is itself a known
// key, and if its value is no object there are no keys in it to judge, even when an array holds a
// word that looks like one.
TEST(ApppackKeysTest, OnlyObjectsHaveUnknownKeys) {
  for (const char* text : {"null", "[1]", "\"x\"", R"({"window": 3})",
                           R"({"window": ["fullscreen"]})"}) {
    EXPECT_TRUE(UnknownPackageKeys(nlohmann::json::parse(text)).empty())
        << text;
  }
}

TEST(ApppackRunTest, ExtensionsLoseTheirSymbolsButNotTheirExports) {
  Fixture f;
  const std::string real = std::string(FIXTURE_DIR) + "/ext_a.so";
  // The source needs a symbol table to begin with, or its absence from the copy would prove
  // nothing.
  ASSERT_TRUE(ElfFileHasSymbolTable(real));
  EXPECT_FALSE(ElfFileHasSymbolTable(f.app + "Stars.EXT.so"));  // no sections
  EXPECT_FALSE(ElfFileHasSymbolTable(f.app + "www/index.html"));
  // Replaces the fixture's header-only file by a real shared library, since stripping needs proper
  // sections.
  fs::copy_file(real, f.app + "Stars.EXT.so",
                fs::copy_options::overwrite_existing);
  const Fixture::Result result = f.Run(true, false, false);
  ASSERT_EQ(0, result.code) << result.err;
  const std::string copy =
      f.out + "star-field-1.4.0-" + BuildArch() + "/Stars.EXT.so";
  const std::string strip = GnuTriplet(BuildArch()) + "-strip";
  // Stripping uses the tool for the target architecture, named by its GNU triplet. Packing
  // succeeds without it, with a warning that the file keeps its symbols; that is checked before
  // the rest is skipped.
  if (RunCommand("command -v " + strip + " >/dev/null") != 0) {
    EXPECT_NE(std::string::npos, result.err.find("keeps its symbols"))
        << result.err;
    GTEST_SKIP() << strip << " is not installed";
  }
  EXPECT_EQ("", result.err);
  EXPECT_FALSE(ElfFileHasSymbolTable(copy));
  EXPECT_LT(fs::file_size(copy), fs::file_size(real));
  // Exports live in the dynamic symbol table, which the loader needs to find the extension's
  // functions. Comparing the complete nm output, addresses included, shows that stripping took
  // away only the other table.
  EXPECT_EQ(f.Output("nm -D --defined-only '" + real + "'"),
            f.Output("nm -D --defined-only '" + copy + "'"));
}

}  // namespace
