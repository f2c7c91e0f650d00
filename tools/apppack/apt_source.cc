/*
 * Checks a repository URL and writes the files that make an installed package add its own apt
 * repository. The keyring and the sources entry travel as ordinary package files under /usr/share,
 * and generated maintainer scripts copy the entry into apt's configuration and delete it again.
 * The same name helpers build the paths in the tree, in the entry and in the scripts, so these
 * agree. AddAptSourceToDebTree does not check the URL itself, so CheckRepositoryUrl has to run
 * first.
 */
#include "tools/apppack/apt_source.h"

#include <sys/stat.h>

#include <fstream>

#include "tools/apppack/app_folder.h"
#include "tools/apppack/pack_error.h"

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void CheckRepositoryUrl(const std::string& url) {
  const bool scheme = StartsWith(url, "http://") || StartsWith(url, "https://");
  const size_t host = url.find("://") + 3;
  bool plain = true;
  for (char c : url) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The URL becomes one line of the sources entry, where a newline would start another field.
    // The unsigned cast lets bytes from 0x80 up pass; as negative chars they would fail the
    // comparison.
    plain = plain && u > 0x20 && u != 0x7f;
  }
  if (!scheme || !plain || url.size() <= host || url[host] == '/') {
    throw PackError("the repository URL '" + url +
                    "' is not an http:// or https:// URL without spaces");
  }
}

std::string KeyringFileName(const std::string& package) {
  return package + "-archive-keyring.gpg";
}

std::string SourcesFileName(const std::string& package) {
  return package + ".sources";
}

std::string PlayerKeyringPath(const std::string& package) {
  return "/etc/apt/keyrings/" + KeyringFileName(package);
}

std::string PackagedKeyringPath(const std::string& package) {
  return "/usr/share/keyrings/" + KeyringFileName(package);
}

std::string SourcesFileText(const std::string& url,
                            const std::string& keyring_path) {
  return "Types: deb\n"
         "URIs: " +
         url +
         "\n"
         "Suites: ./\n"
         "Signed-By: " +
         keyring_path + "\n";
}

void AddAptSourceToDebTree(const std::string& root,
                           const std::string& package,
                           const std::string& url,
                           const std::string& keyring) {
  MakeFolders(root + "usr/share/keyrings");
  // |root| already ends in "/", so substr(1) drops the leading slash of the installed path before
  // the two are joined.
  WriteFileWithMode(root + PackagedKeyringPath(package).substr(1), keyring,
                    0644);
  const std::string source =
      "/usr/share/" + package + "/" + SourcesFileName(package);
  const std::string target =
      "/etc/apt/sources.list.d/" + SourcesFileName(package);
  MakeFolders(root + "usr/share/" + package);
  WriteFileWithMode(root + source.substr(1),
                    SourcesFileText(url, PackagedKeyringPath(package)), 0644);
  // The entry is written whole under another name and renamed, so apt never
  // reads half of it.
  WriteFileWithMode(root + "DEBIAN/postinst",
                    "#!/bin/sh\n"
                    "# Adds the app's signed repository, so that later "
                    "versions come with\n"
                    "# apt upgrade. postrm takes it away with the package.\n"
                    "set -e\n"
                    "if [ \"$1\" = configure ]; then\n"
                    "  install -m 0644 " +
                        source + " " + target +
                        ".new\n"
                        "  mv -f " +
                        target + ".new " + target +
                        "\n"
                        "fi\n",
                    0755);
  // An upgrade calls postrm with other arguments, which match no case and leave the entry in
  // place. The ".new" name is removed too, as a postinst stopped between its two commands can
  // leave it behind.
  WriteFileWithMode(root + "DEBIAN/postrm",
                    "#!/bin/sh\n"
                    "set -e\n"
                    "case \"$1\" in\n"
                    "  remove|purge)\n"
                    "    rm -f " +
                        target + " " + target +
                        ".new\n"
                        "    ;;\n"
                        "esac\n",
                    0755);
}
