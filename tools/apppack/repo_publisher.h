#ifndef TOOLS_APPPACK_REPO_PUBLISHER_H_
#define TOOLS_APPPACK_REPO_PUBLISHER_H_

#include <cstdio>
#include <string>
#include <vector>

// What "apppack --publish" was asked for.
struct PublishRequest {
  std::string repo_dir;  // created when missing
  std::string key;       // the developer's signing key, as gpg names it
  std::string url;       // where players will find |repo_dir|
  std::vector<std::string> debs;
};

// A package's identity, from its control file.
struct DebIdentity {
  std::string package;
  std::string version;
  std::string arch;
};

// Reads and checks the identity of the .deb at |path|. Throws PackError.
DebIdentity ReadDebIdentity(const std::string& path);

// Its file name in the pool, as Debian names package files (no epoch).
std::string PoolFileName(const DebIdentity& identity);

// Adds |debs| to the flat apt repository in |repo_dir| and signs it:
//   pool/<package>_<version>_<arch>.deb   every version published so far
//   Packages, Packages.gz                 the index of the pool
//   Release, Release.gpg, InRelease       the index's digests, signed
//   <package>-archive-keyring.gpg         the public key, for players
//   <package>.sources                     the entry players add to apt
// A version once published keeps its contents, and a repository keeps its
// key: both are refused before anything changes. The indices are made in a
// temporary folder and renamed into place, the signed ones last. Each file
// written goes to |out|, the error line to |err|. Returns the exit code.
int PublishDebs(const PublishRequest& request, FILE* out, FILE* err);

#endif  // TOOLS_APPPACK_REPO_PUBLISHER_H_
