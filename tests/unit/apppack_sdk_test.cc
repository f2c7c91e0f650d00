// apppack's command line, the SDK's program folders by architecture, and the
// signed apt repository it publishes.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/test_util.h"
#include "tools/apppack/app_packager.h"
#include "tools/apppack/apppack_args.h"
#include "tools/apppack/apt_source.h"
#include "tools/apppack/pack_error.h"
#include "tools/apppack/repo_publisher.h"
#include "tools/apppack/sdk_programs.h"
#include "tools/apppack/signing_key.h"

namespace fs = std::filesystem;

namespace {

// The start of an ELF file for a Debian architecture, enough for apppack's
// reading of the machine.
std::string ElfFor(const std::string& arch) {
  std::string header(64, '\0');
  // The literal is split because a hex escape takes in all hex digits that follow: in "\x7fELF"
  // the E would become part of the number.
  header.replace(0, 4,
                 "\x7f"
                 "ELF");
  header[5] = 1;  // little-endian
  if (arch == "amd64" || arch == "arm64") {
    // Class 2 is 64-bit. The machine number is a two-byte field at offset 18, 62 for x86-64 and
    // 183 for AArch64; both fit the low byte, so byte 19 stays zero.
    header[4] = 2;
    header[18] = arch == "amd64" ? 62 : static_cast<char>(183);
  } else {  // armhf: 32-bit ARM, EABI5 with the hard-float flag
    header[4] = 1;
    header[18] = 40;
    // The flags of a 32-bit header start at offset 36. Read as little-endian, the bytes 00 04 00
    // 05 give 0x05000400: EABI version 5 plus the hard-float bit.
    header[36] = 0x00;
    header[37] = 0x04;
    header[39] = 0x05;
  }
  return header + std::string(512, '\x01');
}

// |folder| needs its trailing slash, since the file names are appended directly. Program and
// extension get the same architecture.
void MakeProgram(const std::string& folder, const std::string& arch) {
  WriteFile(folder + "linux-shell", ElfFor(arch));
  WriteFile(folder + "webext/shell_webext.so", ElfFor(arch));
}

struct Parsed {
  bool ok;
  ApppackCommand command;
  std::string error;
};

// Returns the error text together with the result, so a test can print why a line was refused or
// compare the exact wording.
Parsed Parse(const std::vector<std::string>& args) {
  Parsed parsed;
  parsed.ok = ParseApppackArgs(args, &parsed.command, &parsed.error);
  return parsed;
}

bool HaveTools(const std::vector<std::string>& tools) {
  for (const std::string& tool : tools) {
    // command -v is part of the shell and exits with 0 when it finds the tool, so nothing is
    // started to find out.
    if (RunCommand("command -v " + tool + " >/dev/null") != 0) {
      return false;
    }
  }
  return true;
}

TEST(ApppackArgsTest, CommandLinesAndWhatTheyAskFor) {
  using Action = ApppackCommand::Action;
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string app_dir;
    std::string program_dir;
    // Architectures in the order of their first mention, with repeats dropped: armhf, arm64, armhf
    // becomes armhf, arm64.
    std::vector<std::string> archs;
  };
  // The rows at index 4 and 5 are parsed again after the loop, so a new row must not be put before
  // them.
  const Case cases[] = {
      {{"--deb", "game/", "program/"}, Action::kPack, "game/", "program/", {}},
      {{"--deb", "--arch", "armhf", "game/"},
       Action::kPack,
       "game/",
       "",
       {"armhf"}},
      {{"--arch", "armhf", "--deb", "--arch", "arm64", "--arch", "armhf",
        "--tar", "game"},
       Action::kPack,
       "game",
       "",
       {"armhf", "arm64"}},
      {{"--folder", "--arch", "amd64", "game", "program"},
       Action::kPack,
       "game",
       "program",
       {"amd64"}},
      {{"--deb", "--with-sources", "--key", "K", "--url", "https://x.org/",
        "--arch", "armhf", "game"},
       Action::kPack,
       "game",
       "",
       {"armhf"}},
      {{"--publish", "repo", "--key", "K", "--url", "https://x.org/a.deb",
        "a.deb", "b.deb"},
       Action::kPublish,
       "",
       "",
       {}},
      {{"--version"}, Action::kVersion, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Parsed parsed = Parse(c.args);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(c.action, parsed.command.action);
    EXPECT_EQ(c.app_dir, parsed.command.pack.app_dir);
    EXPECT_EQ(c.program_dir, parsed.command.pack.program_dir);
    EXPECT_EQ(c.archs, parsed.command.archs);
  }
  const Parsed publish = Parse(cases[5].args);
  EXPECT_EQ("repo", publish.command.publish.repo_dir);
  EXPECT_EQ("K", publish.command.publish.key);
  // The value ends in .deb and still isn't taken for a package: an option consumes the argument
  // after it before the remaining ones are sorted.
  EXPECT_EQ("https://x.org/a.deb", publish.command.publish.url);
  EXPECT_EQ(std::vector<std::string>({"a.deb", "b.deb"}),
            publish.command.publish.debs);
  const Parsed sources = Parse(cases[4].args);
  EXPECT_TRUE(sources.command.with_sources);
  EXPECT_TRUE(sources.command.pack.make_deb);
  // No --output was given, so this is the default, the current folder.
  EXPECT_EQ(".", sources.command.pack.output_dir);
}

TEST(ApppackArgsTest, RefusedCommandLinesSayWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Some rows break more than one rule, and the exact text shows which is reported. {"--deb",
  // "--output"} also lacks its folders, yet the missing value is what it gets told about.
  const Case cases[] = {
      {{}, "nothing to make: give --folder, --tar or --deb"},
      {{"game", "program"}, "nothing to make: give --folder, --tar or --deb"},
      {{"--deb", "game"},
       "give the app folder and a program folder, or the app folder and "
       "--arch"},
      {{"--deb", "--arch", "armhf"},
       "give the app folder and a program folder, or the app folder and "
       "--arch"},
      {{"--deb", "--arch", "armhf", "a", "b", "c"},
       "give the app folder and a program folder, or the app folder and "
       "--arch"},
      {{"--deb", "--arch", "armhf", "--arch", "arm64", "game", "program"},
       "one program folder is built for one architecture: give several "
       "--arch without a program folder"},
      {{"--deb", "--arch"}, "--arch needs a value"},
      {{"--deb", "--output"}, "--output needs a value"},
      {{"--deb", "--fast", "game", "program"}, "unknown option --fast"},
      {{"--version", "--deb"}, "--version takes no other argument"},
      {{"--deb", "--with-sources", "--key", "K", "game", "program"},
       "--with-sources goes with --deb, --key and --url; --key and --url "
       "alone go with --publish"},
      {{"--tar", "--with-sources", "--key", "K", "--url", "http://x/", "game",
        "program"},
       "--with-sources goes with --deb, --key and --url; --key and --url "
       "alone go with --publish"},
      {{"--deb", "--key", "K", "--url", "http://x/", "game", "program"},
       "--with-sources goes with --deb, --key and --url; --key and --url "
       "alone go with --publish"},
      {{"--publish", "repo", "--key", "K", "a.deb"},
       "--publish needs --key, --url and at least one .deb file"},
      {{"--publish", "repo", "--key", "K", "--url", "http://x/"},
       "--publish needs --key, --url and at least one .deb file"},
      {{"--publish", "repo", "--key", "K", "--url", "http://x/", "--deb",
        "a.deb"},
       "--publish takes --key, --url and .deb files only"},
      {{"--publish", "repo", "--publish", "other", "--key", "K", "--url",
        "http://x/", "a.deb"},
       "--publish given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Parsed parsed = Parse(c.args);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(c.error, parsed.error);
  }
}

TEST(ApppackSdkTest, ArchitecturesComeFromTheSdkFoldersThatHoldAProgram) {
  TempDir dir;
  const std::string sdk = dir.path() + "lib/linux-shell-sdk/";
  MakeProgram(sdk + "amd64/", "amd64");
  MakeProgram(sdk + "armhf/", "armhf");
  MakeProgram(sdk + "arm64/", "arm64");
  fs::create_directories(sdk + "riscv64/webext");  // no program in it
  // A program outside the SDK folder. The architecture "../../lib" below leads from the SDK to
  // this very file, so it has to be refused for not being a held architecture, not for want of a
  // program.
  WriteFile(dir.path() + "lib/linux-shell", ElfFor("amd64"));
  // Sorted by name: armhf was created before arm64 but comes after it.
  EXPECT_EQ(std::vector<std::string>({"amd64", "arm64", "armhf"}),
            HeldArchs(sdk));
  // A folder that doesn't exist gives an empty list, not an error.
  EXPECT_EQ(std::vector<std::string>(), HeldArchs(dir.path() + "nothing/"));

  const Parsed parsed =
      Parse({"--deb", "--arch", "armhf", "--arch", "amd64", "game"});
  ASSERT_TRUE(parsed.ok);
  // One request per architecture, in the order of the command line and not in the sorted order of
  // HeldArchs, with the other pack settings repeated in each.
  const std::vector<PackRequest> requests =
      PackRequestsFor(parsed.command, sdk);
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(sdk + "armhf/", requests[0].program_dir);
  EXPECT_EQ("armhf", requests[0].expected_arch);
  EXPECT_EQ(sdk + "amd64/", requests[1].program_dir);
  EXPECT_EQ("amd64", requests[1].expected_arch);
  EXPECT_EQ("game", requests[1].app_dir);
  EXPECT_TRUE(requests[1].make_deb);

  // A program folder given is used as it is, checked against --arch.
  const Parsed given = Parse({"--deb", "--arch", "armhf", "game", "mine/"});
  ASSERT_TRUE(given.ok);
  const std::vector<PackRequest> mine = PackRequestsFor(given.command, sdk);
  ASSERT_EQ(1u, mine.size());
  EXPECT_EQ("mine/", mine[0].program_dir);
  EXPECT_EQ("armhf", mine[0].expected_arch);

  struct Case {
    std::string sdk;
    std::string arch;
    std::string error;
  };
  // The message lists what the SDK does hold, or says that it holds none. The last row passes its
  // folder without a trailing slash and the message shows it with one.
  const Case cases[] = {
      {sdk, "riscv64",
       "the SDK holds no program for riscv64; it holds amd64, arm64 and "
       "armhf (in '" +
           sdk + "')"},
      {sdk, "../../lib",
       "the SDK holds no program for ../../lib; it holds amd64, arm64 and "
       "armhf (in '" +
           sdk + "')"},
      {sdk, "",
       "the SDK holds no program for ; it holds amd64, arm64 and "
       "armhf (in '" +
           sdk + "')"},
      {dir.path() + "nothing", "armhf",
       "no program for armhf: '" + dir.path() +
           "nothing/' holds none (install the linux-shell-sdk package, or "
           "give a program folder)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arch);
    try {
      SdkProgramFolder(c.sdk, c.arch);
      // Reached when no exception was thrown, which would otherwise let the row pass unnoticed.
      ADD_FAILURE() << "found";
    } catch (const PackError& e) {
      EXPECT_EQ(c.error, e.what());
    }
  }
  // Every architecture is looked up before any is packed.
  const Parsed mixed =
      Parse({"--deb", "--arch", "amd64", "--arch", "i386", "game"});
  ASSERT_TRUE(mixed.ok);
  // amd64 comes first and is held, but i386 is not. The call throws as a whole, so the caller
  // never gets a partial list to start packing from.
  EXPECT_THROW(PackRequestsFor(mixed.command, sdk), PackError);

  // The SDK of an apppack lies beside it: <bin>/../lib/linux-shell-sdk/.
  const std::string root = DefaultSdkRoot();
  const std::string tail = "/lib/linux-shell-sdk/";
  // The sizes are unsigned, so a root shorter than the tail would make the subtraction below wrap
  // around. The assertion ends the test before that.
  ASSERT_GT(root.size(), tail.size());
  EXPECT_EQ(tail, root.substr(root.size() - tail.size()));
  std::error_code error;
  // Without the tail, root is the folder above the one holding the running program, possibly
  // spelled with "..", so both sides are made canonical. With an error_code, canonical returns an
  // empty path on failure, which then fails the comparison instead of throwing.
  EXPECT_EQ(fs::canonical("/proc/self/exe").parent_path().parent_path(),
            fs::canonical(root.substr(0, root.size() - tail.size()), error));
}

// An armhf program, an app with |package_json| and an empty output folder
// in |dir|, and the request that packs them.
PackRequest StarFieldRequest(const TempDir& dir,
                             const std::string& package_json) {
  // The folders are written with a slash here and handed to the request without one, so packing
  // has to cope with the shorter form.
  MakeProgram(dir.path() + "program/", "armhf");
  WriteFile(dir.path() + "app/package.json", package_json);
  WriteFile(dir.path() + "app/www/index.html", "<h1>stars</h1>");
  // Created empty so that a test can tell whether packing wrote anything.
  fs::create_directories(dir.path() + "out");
  PackRequest request;
  request.app_dir = dir.path() + "app";
  request.program_dir = dir.path() + "program";
  request.output_dir = dir.path() + "out";
  return request;
}

TEST(ApppackSdkTest, AProgramOfAnotherArchitectureThanAskedIsRefused) {
  TempDir dir;
  PackRequest request = StarFieldRequest(
      dir, R"({"name": "Star Field", "id": "star-field", "version": "1.0.0"})");
  request.make_folder = true;
  // StarFieldRequest builds an armhf program, so this is the one thing that makes the request
  // fail.
  request.expected_arch = "arm64";
  FILE* out = tmpfile();
  FILE* err = tmpfile();
  // PackApp reports the failure through its exit code and |err|, where SdkProgramFolder throws.
  EXPECT_EQ(1, PackApp(request, out, err));
  EXPECT_EQ("", Slurp(out));
  EXPECT_EQ("apppack: the program in '" + dir.path() +
                "program/' is built for armhf, not arm64\n",
            Slurp(err));
  // The architecture is checked before any output is made, so a refused request leaves no
  // half-built folder behind.
  EXPECT_TRUE(fs::is_empty(dir.path() + "out"));
}

TEST(ApppackAptSourceTest, SourcesEntryKeyringNamesAndUrls) {
  // A suite that ends in a slash is a path below the URI, so apt reads a flat repository there and
  // the entry has no Components line.
  EXPECT_EQ(
      "Types: deb\n"
      "URIs: https://games.example.org/apt/\n"
      "Suites: ./\n"
      "Signed-By: /etc/apt/keyrings/star-field-archive-keyring.gpg\n",
      SourcesFileText("https://games.example.org/apt/",
                      PlayerKeyringPath("star-field")));
  // Packages install their files under /usr/share, while the keyring a player adds by hand goes
  // under /etc/apt/keyrings. The two must not be mixed up, since Signed-By has to name the file
  // that is really there.
  EXPECT_EQ("/usr/share/keyrings/star-field-archive-keyring.gpg",
            PackagedKeyringPath("star-field"));
  EXPECT_EQ("star-field.sources", SourcesFileName("star-field"));
  for (const char* url : {"http://127.0.0.1:8080/", "https://example.org",
                          "https://example.org/a/b?c=d"}) {
    EXPECT_NO_THROW(CheckRepositoryUrl(url)) << url;
  }
  for (const char* url :
       {"", "example.org/apt", "ftp://example.org/", "file:/srv/repo",
        "https://", "https:///path", "https://example.org/a b",
        "https://example.org/\nSigned-By: /tmp/k.gpg", "http://x/\t"}) {
    EXPECT_THROW(CheckRepositoryUrl(url), PackError) << url;
  }
}

TEST(ApppackSigningKeyTest, PrimaryFingerprintsFromGpgsListing) {
  // gpg's colon format: the value of a fpr line is its tenth field and belongs to the key line
  // before it. sec and pub open a primary key, ssb a subkey. The grp line carries a value in the
  // same field, but it is no fingerprint.
  const std::string listing =
      "sec:u:255:22:AAAA1111:1700000000:::u:::scSC:::+:::ed25519:::0:\n"
      "fpr:::::::::AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1111:\n"
      "grp:::::::::0123:\n"
      "uid:u::::1700000000::HASH::Publisher <p@example.invalid>::::::::::0:\n"
      "ssb:u:255:18:BBBB2222:1700000000::::::e:::+:::cv25519::\n"
      "fpr:::::::::BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB2222:\n"
      "pub:u:3072:1:CCCC3333:1700000000:::u:::scSC::::::23::0:\n"
      "fpr:::::::::CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC3333:\n";
  // Of three fpr lines two count. The one with B follows ssb and is left out, since it names a
  // subkey.
  EXPECT_EQ(
      std::vector<std::string>({"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1111",
                                "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC3333"}),
      PrimaryFingerprints(listing));
  EXPECT_EQ(std::vector<std::string>(), PrimaryFingerprints(""));
}

// A GNUPGHOME of the test's own with throwaway keys; its agent is stopped
// at the end.
class TestKeys {
 public:
  TestKeys() {
    home_ = dir_.path() + "gnupg";
    fs::create_directories(home_);
    // gpg complains about a home folder that others can get into.
    fs::permissions(home_, fs::perms::owner_all);
    const char* old = getenv("GNUPGHOME");
    had_home_ = old != nullptr;
    // Copied now, because the pointer from getenv may no longer be valid once setenv has run.
    // had_home_ keeps an unset variable apart from one set to nothing.
    old_home_ = old ? old : "";
    // Child processes inherit this, so the gpg started by PublishDebs uses the same throwaway keys
    // as the test.
    setenv("GNUPGHOME", home_.c_str(), 1);
  }
  ~TestKeys() {
    // Must run before GNUPGHOME is put back: afterwards it would stop the agent of whoever runs
    // the tests. dir_ goes only after this body has finished.
    RunCommand("gpgconf --kill all >/dev/null 2>&1");
    if (had_home_) {
      setenv("GNUPGHOME", old_home_.c_str(), 1);
    } else {
      unsetenv("GNUPGHOME");
    }
  }
  // Makes a signing key for |email|; its fingerprint.
  std::string Make(const std::string& email) {
    // Batch mode with an empty passphrase keeps gpg from prompting. The quotes around |email| keep
    // the shell from reading its angle brackets as redirections.
    EXPECT_EQ(0, RunCommand("gpg --batch --passphrase '' --quick-gen-key '" +
                            email + "' ed25519 sign never >/dev/null 2>&1"));
    // Looks the key up by the same text, so that text must match no other key in this home.
    return SigningKeyFingerprint(email);
  }

 private:
  TempDir dir_;
  std::string home_;
  bool had_home_ = false;
  std::string old_home_;
};

// A minimal package of |package| at |version|, with |text| in it.
std::string MakeDeb(const std::string& folder,
                    const std::string& package,
                    const std::string& version,
                    const std::string& text) {
  const std::string root = folder + package + "-" + version + "/";
  WriteFile(root + "DEBIAN/control", "Package: " + package +
                                         "\nVersion: " + version +
                                         "\nArchitecture: armhf\n"
                                         "Maintainer: A <a@example.invalid>\n"
                                         "Description: test\n");
  WriteFile(root + "usr/share/" + package + "/text", text);
  // Named with hyphens, while the repository's pool uses names such as star-field_1.0.0_armhf.deb,
  // so the published name can't simply be this file's name.
  const std::string deb = folder + package + "-" + version + ".deb";
  // --root-owner-group records root as the owner of the files, so the build needs no root rights.
  EXPECT_EQ(0, RunCommand("dpkg-deb --root-owner-group --build '" + root +
                          "' '" + deb + "' >/dev/null"));
  return deb;
}

TEST(ApppackPublishTest, SignedFlatRepositoryKeepsVersionsAndItsKey) {
  if (!HaveTools({"gpg", "gpgv", "apt-ftparchive", "dpkg-deb"})) {
    GTEST_SKIP() << "gpg, apt-ftparchive or dpkg-deb is not installed";
  }
  TestKeys keys;
  const std::string key = keys.Make("Publisher <publisher@example.invalid>");
  ASSERT_EQ(40u, key.size());
  TempDir dir;
  const std::string repo = dir.path() + "repo/";
  // Publishes into the same repository on each call, so the calls below build on one another.
  // Returns the exit code and leaves the error text in |err|; normal output is read and dropped.
  auto publish = [&](const std::string& with_key,
                     const std::vector<std::string>& debs, std::string* err) {
    PublishRequest request;
    request.repo_dir = dir.path() + "repo";
    request.key = with_key;
    request.url = "https://games.example.org/star-field/";
    request.debs = debs;
    FILE* out = tmpfile();
    FILE* err_file = tmpfile();
    const int code = PublishDebs(request, out, err_file);
    Slurp(out);
    *err = Slurp(err_file);
    return code;
  };
  std::string err;
  const std::string first = MakeDeb(dir.path(), "star-field", "1.0.0", "a");
  // The repository folder does not exist yet, and the key is given by its mail address. The next
  // call names the same key by fingerprint and has to be accepted as the same publisher.
  ASSERT_EQ(0, publish("publisher@example.invalid", {first}, &err)) << err;
  const std::string second = MakeDeb(dir.path(), "star-field", "1.0.1", "b");
  const std::string other = MakeDeb(dir.path(), "moon-base", "2.0", "c");
  // |second| is listed twice: a package that is already there with equal contents is no error.
  ASSERT_EQ(0, publish(key, {second, other, second}, &err)) << err;

  const std::string packages = ReadFile(repo + "Packages");
  for (const char* entry : {"Filename: pool/star-field_1.0.0_armhf.deb\n",
                            "Filename: pool/star-field_1.0.1_armhf.deb\n",
                            "Filename: pool/moon-base_2.0_armhf.deb\n"}) {
    // Version 1.0.0 was not part of the second call and must still be in the index, so publishing
    // adds to the pool instead of replacing it.
    EXPECT_NE(std::string::npos, packages.find(entry)) << entry;
  }
  EXPECT_EQ(0, RunCommand("gzip -dc '" + repo + "Packages.gz' | cmp -s - '" +
                          repo + "Packages'"));
  // InRelease and Release.gpg verify with the keyring players get, and
  // Release vouches for the index.
  const std::string keyring = repo + "star-field-archive-keyring.gpg";
  EXPECT_EQ(std::vector<std::string>({key}), KeyringFingerprints(keyring));
  // One keyring per package name, with the same bytes, since a single key signs the repository.
  EXPECT_EQ(ReadFile(keyring),
            ReadFile(repo + "moon-base-archive-keyring.gpg"));
  EXPECT_EQ(0, RunCommand("gpgv --keyring '" + keyring + "' '" + repo +
                          "InRelease' 2>/dev/null"));
  // InRelease carries its signature inside, whereas Release.gpg is detached, so gpgv needs the
  // signed file as well.
  EXPECT_EQ(0, RunCommand("gpgv --keyring '" + keyring + "' '" + repo +
                          "Release.gpg' '" + repo + "Release' 2>/dev/null"));
  const std::string release = ReadFile(repo + "Release");
  const std::string sha256 = "sha256sum '" + repo +
                             "Packages' | cut -d' ' -f1 > '" + dir.path() +
                             "sum'";
  ASSERT_EQ(0, RunCommand(sha256));
  std::string sum = ReadFile(dir.path() + "sum");
  // Drops the newline that cut leaves behind the hash.
  sum.pop_back();
  // The blanks on both sides make sure that the hash stands there as a complete field.
  EXPECT_NE(std::string::npos, release.find(" " + sum + " ")) << release;
  EXPECT_EQ(SourcesFileText("https://games.example.org/star-field/",
                            PlayerKeyringPath("star-field")),
            ReadFile(repo + "star-field.sources"));
  for (const auto& entry : fs::directory_iterator(repo)) {
    // No working file or folder of the publisher may be left among the files that are served.
    EXPECT_NE(0u, entry.path().filename().string().find(".apppack-"))
        << entry.path();
  }

  // Refused, with the repository left as it was: a published version with
  // other contents, another key, a key that names several.
  const std::string before = ReadFile(repo + "InRelease");
  // Built in a folder of its own, because the same name and version would otherwise overwrite the
  // package made earlier.
  const std::string changed =
      MakeDeb(dir.path() + "changed/", "star-field", "1.0.1", "changed");
  EXPECT_EQ(1, publish(key, {changed}, &err));
  EXPECT_NE(std::string::npos,
            err.find("star-field_1.0.1_armhf.deb' is already published with "
                     "other contents"))
      << err;
  const std::string intruder = keys.Make("Intruder <intruder@example.invalid>");
  // The version is new, so the key alone is the reason for the refusal.
  EXPECT_EQ(1,
            publish(intruder, {MakeDeb(dir.path(), "star-field", "1.0.2", "d")},
                    &err));
  EXPECT_EQ("apppack: '" + repo +
                "moon-base-archive-keyring.gpg' holds "
                "another key than " +
                intruder +
                ": players who added this repository would refuse it; "
                "publish with that key, or into a new folder\n",
            err);
  // gpg matches part of a user ID, so "example.invalid" finds both the publisher's and the
  // intruder's key. This relies on the second key having been made above.
  EXPECT_EQ(1, publish("example.invalid", {second}, &err));
  EXPECT_NE(std::string::npos, err.find("names 2 secret keys")) << err;
  EXPECT_EQ(1, publish("nobody@example.invalid", {second}, &err));
  EXPECT_NE(std::string::npos, err.find("gpg has no secret key")) << err;
  EXPECT_EQ(before, ReadFile(repo + "InRelease"));
  // A refused package must not stay in the pool, even though no index lists it.
  EXPECT_FALSE(fs::exists(repo + "pool/star-field_1.0.2_armhf.deb"));
  EXPECT_EQ(ReadFile(first),
            ReadFile(repo + "pool/star-field_1.0.0_armhf.deb"));
}

TEST(ApppackPublishTest, PackagesThatBringTheirRepository) {
  // No gpg is needed: the keyring is given as plain bytes and nothing gets signed.
  if (!HaveTools({"dpkg-deb"})) {
    GTEST_SKIP() << "dpkg-deb is not installed";
  }
  TempDir dir;
  PackRequest request = StarFieldRequest(
      dir, R"({"name": "Star Field", "id": "star-field", "version": "1.0.0",
               "author": "Star Maker <stars@example.org>",
               "enable-devtools": false})");
  request.make_deb = true;
  request.apt_url = "https://games.example.org/apt/";
  // Three binary bytes and nine characters of text make the 12. This is no real keyring, so the
  // test passes only if packing copies the bytes without reading them as a key.
  request.apt_keyring = std::string("\x99\x01\x0dkey bytes", 12);
  FILE* out = tmpfile();
  FILE* err = tmpfile();
  ASSERT_EQ(0, PackApp(request, out, err)) << Slurp(err);
  // No expected_arch was set, so armhf in the name comes from the program's ELF header.
  const std::string deb = dir.path() + "out/star-field_1.0.0_armhf.deb";
  const std::string root = dir.path() + "unpacked/";
  // -R unpacks the control files into DEBIAN/ along with the contents, which gives access to the
  // maintainer scripts.
  ASSERT_EQ(0, RunCommand("dpkg-deb -R '" + deb + "' '" + root + "'"));
  EXPECT_EQ(
      request.apt_keyring,
      ReadFile(root + "usr/share/keyrings/star-field-archive-keyring.gpg"));
  // The entry must point to where this package installs its keyring, not to the /etc path used for
  // a repository added by hand.
  EXPECT_EQ(SourcesFileText(request.apt_url,
                            "/usr/share/keyrings/"
                            "star-field-archive-keyring.gpg"),
            ReadFile(root + "usr/share/star-field/star-field.sources"));
  for (const char* script : {"postinst", "postrm"}) {
    // Mode 0755: dpkg executes these scripts, so the executable bits have to survive packing.
    const fs::perms perms = fs::status(root + "DEBIAN/" + script).permissions();
    EXPECT_EQ(fs::perms::owner_all | fs::perms::group_read |
                  fs::perms::group_exec | fs::perms::others_read |
                  fs::perms::others_exec,
              perms)
        << script;
  }
  // postinst puts the entry in place on configure only; postrm takes it
  // away on remove and purge, not on upgrade. Run against a fake root.
  const std::string etc = dir.path() + "etc/";
  fs::create_directories(etc);
  // Runs a copy of the script in which the system folders are replaced by folders of the test, so
  // nothing on the machine is touched. Returns the script's exit code.
  auto run_script = [&](const std::string& script, const std::string& arg) {
    std::string text = ReadFile(root + "DEBIAN/" + script);
    const std::pair<std::string, std::string> places[] = {
        {"/etc/apt/sources.list.d/", etc},
        {"/usr/share/star-field/", root + "usr/share/star-field/"}};
    for (const auto& [from, to] : places) {
      // The search goes on behind the inserted text. The new path ends in "/usr/share/star-field/"
      // itself, so searching again from the same place would find it forever.
      for (size_t at = 0; (at = text.find(from, at)) != std::string::npos;
           at += to.size()) {
        text.replace(at, from.size(), to);
      }
    }
    WriteFile(dir.path() + script, text);
    return RunCommand("sh '" + dir.path() + script + "' " + arg);
  };
  const std::string entry = etc + "star-field.sources";
  // The calls share the folder etc and follow one another: nothing is there yet, configure creates
  // the entry, upgrade must keep it and remove deletes it.
  EXPECT_EQ(0, run_script("postinst", "abort-upgrade"));
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(0, run_script("postinst", "configure"));
  EXPECT_EQ(ReadFile(root + "usr/share/star-field/star-field.sources"),
            ReadFile(entry));
  EXPECT_EQ(0, run_script("postrm", "upgrade"));
  EXPECT_TRUE(fs::exists(entry));
  EXPECT_EQ(0, run_script("postrm", "remove"));
  EXPECT_FALSE(fs::exists(entry));
  // dpkg runs purge after remove, when the entry is already gone, so the script must succeed with
  // nothing to delete.
  EXPECT_EQ(0, run_script("postrm", "purge"));
  EXPECT_TRUE(fs::is_empty(etc));
}

}  // namespace
