#ifndef TOOLS_APPPACK_APT_SOURCE_H_
#define TOOLS_APPPACK_APT_SOURCE_H_

#include <string>

// The player's side of a signed flat apt repository: the public key and a
// deb822 sources entry that trusts that key, and only it, for the URL.

// Throws PackError unless |url| is an http:// or https:// URL that fits on
// one line of a sources file.
void CheckRepositoryUrl(const std::string& url);

// "<package>-archive-keyring.gpg" and "<package>.sources".
std::string KeyringFileName(const std::string& package);
std::string SourcesFileName(const std::string& package);

// The sources entry: the flat repository at |url| ("Suites: ./"), signed by
// the key in |keyring_path|.
std::string SourcesFileText(const std::string& url,
                            const std::string& keyring_path);

// The keyring's place when the player adds the repository by hand, and when
// the app's package brings it.
std::string PlayerKeyringPath(const std::string& package);
std::string PackagedKeyringPath(const std::string& package);

// Adds to the package tree |root| (ending in "/") what makes an installed
// app follow its repository: the keyring under /usr/share/keyrings/, a
// sources entry that postinst copies into /etc/apt/sources.list.d/ and
// postrm removes on remove and purge. (A conffile would stay after remove,
// naming a keyring that is gone, and would not come back on reinstall.)
void AddAptSourceToDebTree(const std::string& root,
                           const std::string& package,
                           const std::string& url,
                           const std::string& keyring);

#endif  // TOOLS_APPPACK_APT_SOURCE_H_
