/*
 * Adds packages to a signed apt repository in phases: settle the key, check each package, fill the
 * pool, build and sign the indices in a staging folder, then rename them into place. The order
 * carries the meaning: the checks come before the pool changes, the package index is made from a
 * pool that already holds the new files, Release describes that index, and the signatures cover
 * Release. Failures travel as exceptions up to PublishDebs, which turns them into one error line
 * and an exit code.
 */
#include "tools/apppack/repo_publisher.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "cefwrapper/path_util.h"
#include "tools/apppack/app_folder.h"
#include "tools/apppack/apt_source.h"
#include "tools/apppack/child_process.h"
#include "tools/apppack/pack_error.h"
#include "tools/apppack/signing_key.h"

namespace fs = std::filesystem;

namespace {

constexpr char kKeyringSuffix[] = "-archive-keyring.gpg";

// An empty text fails, so a missing field is refused along with one that has a wrong character.
bool OnlyOf(const std::string& text, const char* allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

// Compares block by block. A file that cannot be opened counts as different, which makes the
// callers refuse rather than overwrite.
bool SameContents(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  if (!first || !second) {
    return false;
  }
  char x[65536];
  char y[65536];
  for (;;) {
    first.read(x, sizeof(x));
    second.read(y, sizeof(y));
    if (first.gcount() != second.gcount() ||
        memcmp(x, y, static_cast<size_t>(first.gcount())) != 0) {
      return false;
    }
    if (first.gcount() == 0) {
      // Zero bytes from both can mean the end or a read error; only the end of both files counts
      // as equal.
      return first.eof() && second.eof();
    }
  }
}

void Rename(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) {
    throw PackError("cannot put '" + to + "' in place: " + error.message());
  }
}

struct Addition {
  std::string source;
  DebIdentity identity;
  std::string pool_name;
};

// Every check that can refuse the run, before the repository changes.
std::vector<Addition> CheckAdditions(const std::string& repo,
                                     const std::vector<std::string>& debs,
                                     const std::string& fingerprint) {
  std::vector<Addition> additions;
  std::map<std::string, std::string> sources_by_name;
  for (const std::string& deb : debs) {
    Addition addition;
    addition.source = deb;
    addition.identity = ReadDebIdentity(deb);
    addition.pool_name = PoolFileName(addition.identity);
    // The first package with a given pool name stays in the map. A later one with the same bytes
    // is skipped, and one with other bytes stops the run.
    const auto [it, added] =
        sources_by_name.emplace(addition.pool_name, addition.source);
    if (!added) {
      if (!SameContents(it->second, deb)) {
        throw PackError("'" + it->second + "' and '" + deb + "' are both " +
                        addition.pool_name + " but differ");
      }
      continue;
    }
    const std::string published = repo + "pool/" + addition.pool_name;
    std::error_code error;
    // A published file with the same contents passes and is added again, so a publish can be
    // repeated with the same packages.
    if (fs::exists(published, error) && !SameContents(published, deb)) {
      throw PackError("'" + published +
                      "' is already published with other "
                      "contents than '" +
                      deb +
                      "': players may have it, so a version never changes; "
                      "raise the version in package.json");
    }
    additions.push_back(addition);
  }
  // Sorted, so that the error names the same file every time.
  std::set<std::string> keyrings;
  std::error_code error;
  for (fs::directory_iterator it(repo, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    // sizeof counts the terminating NUL, hence the 1 taken off.
    const size_t suffix = sizeof(kKeyringSuffix) - 1;
    if (name.size() > suffix &&
        name.compare(name.size() - suffix, suffix, kKeyringSuffix) == 0) {
      keyrings.insert(repo + name);
    }
  }
  for (const std::string& keyring : keyrings) {
    // The lists must match as a whole: a keyring with a second primary key, or one in which gpg
    // finds no key, is refused as well.
    if (KeyringFingerprints(keyring) != std::vector<std::string>{fingerprint}) {
      throw PackError("'" + keyring + "' holds another key than " +
                      fingerprint +
                      ": players who added this repository would refuse it; "
                      "publish with that key, or into a new folder");
    }
  }
  return additions;
}

void Publish(const PublishRequest& request, FILE* out) {
  const std::string repo = AsFolder(request.repo_dir);
  CheckRepositoryUrl(request.url);
  if (request.debs.empty()) {
    throw PackError("no .deb file to publish");
  }
  std::string reason;
  if (!CreateFolders(repo, 0755, &reason)) {
    throw PackError("cannot make the repository folder '" + repo + "'");
  }
  // Whatever name the developer gave is reduced to one fingerprint here, so the later gpg calls
  // and the keyring check all mean the same key.
  const std::string fingerprint = SigningKeyFingerprint(request.key);
  const std::vector<Addition> additions =
      CheckAdditions(repo, request.debs, fingerprint);
  const std::string keyring = ExportPublicKey(fingerprint);

  StagingFolder staging(repo);
  MakeFolders(repo + "pool");
  for (const Addition& addition : additions) {
    const std::string staged = staging.path() + addition.pool_name;
    CopyFileWithMode(addition.source, staged, 0644);
    // The copy is made under the staging folder, so the pool name appears only once the file is
    // complete.
    Rename(staged, repo + "pool/" + addition.pool_name);
    fprintf(out, "%spool/%s\n", repo.c_str(), addition.pool_name.c_str());
  }

  // The index covers the whole pool: earlier versions stay installable.
  const std::string index = staging.path() + "index/";
  MakeFolders(index);
  // The relative "pool" matters: the index records each file name as given here, so the entries
  // start with pool/ as seen from the repository root.
  RunChecked({"apt-ftparchive", "packages", "pool"},
             {repo, index + "Packages"});
  // With --no-name the output carries no file name or time, so an unchanged index compresses to
  // the same bytes.
  RunChecked({"gzip", "-9", "--no-name", "--stdout", index + "Packages"},
             {"", index + "Packages.gz"});
  // Made outside the folder it describes, which it would list otherwise.
  RunChecked({"apt-ftparchive", "release", "."},
             {index, staging.path() + "Release"});
  // The same Release is signed twice: here with a detached signature, below with the text and
  // signature together in InRelease.
  RunChecked({"gpg", "--batch", "--quiet", "--yes", "--local-user", fingerprint,
              "--armor", "--detach-sign", "--output",
              staging.path() + "Release.gpg", staging.path() + "Release"});
  RunChecked({"gpg", "--batch", "--quiet", "--yes", "--local-user", fingerprint,
              "--clearsign", "--output", staging.path() + "InRelease",
              staging.path() + "Release"});

  // A set, because several additions may be versions or architectures of one package, which needs
  // only one keyring and one sources file.
  std::set<std::string> packages;
  for (const Addition& addition : additions) {
    packages.insert(addition.identity.package);
  }
  std::vector<std::string> order;
  for (const std::string& package : packages) {
    WriteFileWithMode(staging.path() + KeyringFileName(package), keyring);
    WriteFileWithMode(staging.path() + SourcesFileName(package),
                      SourcesFileText(request.url, PlayerKeyringPath(package)));
    order.push_back(KeyringFileName(package));
    order.push_back(SourcesFileName(package));
  }
  // Moved out of index/ only now, because Release was made by listing that folder. After this,
  // every file in |order| lies directly in the staging folder.
  Rename(index + "Packages", staging.path() + "Packages");
  Rename(index + "Packages.gz", staging.path() + "Packages.gz");
  for (const char* name :
       {"Packages", "Packages.gz", "Release", "Release.gpg", "InRelease"}) {
    order.push_back(name);
  }
  for (const std::string& name : order) {
    Rename(staging.path() + name, repo + name);
    fprintf(out, "%s%s\n", repo.c_str(), name.c_str());
  }
}

}  // namespace

DebIdentity ReadDebIdentity(const std::string& path) {
  // The doubled backslashes leave \n for dpkg-deb to expand, and "--" keeps a path that starts
  // with a dash from being taken as an option.
  const ChildOutput show = RunForOutput(
      {"dpkg-deb", "--show", "--showformat",
       "${Package}\\n${Version}\\n${Architecture}\\n", "--", path});
  DebIdentity identity;
  const std::string& text = show.output;
  const size_t first = text.find('\n');
  // When no first newline exists, npos is passed on; npos + 1 would wrap to 0 and search from the
  // start.
  const size_t second =
      first == std::string::npos ? first : text.find('\n', first + 1);
  // Exactly three lines are accepted, the last newline ending the text. For "foo\n1.2\namd64\n",
  // 14 characters long, the newlines are at 3, 7 and 13, and the fields come out as foo, 1.2 and
  // amd64.
  if (show.exit_code != 0 || second == std::string::npos ||
      text.find('\n', second + 1) != text.size() - 1) {
    throw PackError("'" + path + "' is not a Debian package");
  }
  identity.package = text.substr(0, first);
  identity.version = text.substr(first + 1, second - first - 1);
  identity.arch = text.substr(second + 1, text.size() - second - 2);
  // The fields become a file name in the pool.
  const char kLower[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // None of these sets contains a slash, so the name built from the fields cannot point outside
  // the pool folder. The checks on first characters also rule out a package name that starts with
  // a dot or a dash.
  if (!OnlyOf(identity.package, "abcdefghijklmnopqrstuvwxyz0123456789+-.") ||
      !OnlyOf(identity.version,
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
              "0123456789.+~:-") ||
      !OnlyOf(identity.arch, "abcdefghijklmnopqrstuvwxyz0123456789-") ||
      !OnlyOf(identity.package.substr(0, 1), kLower) ||
      !OnlyOf(identity.version.substr(0, 1), "0123456789")) {
    throw PackError("'" + path +
                    "' has a package name, version or "
                    "architecture Debian does not allow");
  }
  return identity;
}

std::string PoolFileName(const DebIdentity& identity) {
  // Version 1:2.0-1 of foo for amd64 gives foo_2.0-1_amd64.deb. Versions that differ only in their
  // epoch therefore share a pool name, and CheckAdditions refuses the second if its contents
  // differ.
  const size_t epoch = identity.version.find(':');
  const std::string version = epoch == std::string::npos
                                  ? identity.version
                                  : identity.version.substr(epoch + 1);
  return identity.package + "_" + version + "_" + identity.arch + ".deb";
}

int PublishDebs(const PublishRequest& request, FILE* out, FILE* err) {
  try {
    Publish(request, out);
    return 0;
  } catch (const std::exception& e) {
    fprintf(err, "apppack: %s\n", e.what());
    return 1;
  }
}
