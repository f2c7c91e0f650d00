#ifndef TOOLS_APPPACK_SIGNING_KEY_H_
#define TOOLS_APPPACK_SIGNING_KEY_H_

#include <string>
#include <vector>

// The developer's OpenPGP key, used through gpg as they have set it up
// (GNUPGHOME or ~/.gnupg, their agent): apppack keeps no key of its own.

// The fingerprints of the primary keys in gpg's "--with-colons" listing
// |colons| (of "sec" or "pub" records; those of subkeys are left out).
std::vector<std::string> PrimaryFingerprints(const std::string& colons);

// The fingerprint of the one secret key |key_id| names (a fingerprint, key
// id or user id, as gpg's --local-user takes it). Throws PackError when it
// names none or several.
std::string SigningKeyFingerprint(const std::string& key_id);

// The public key of |fingerprint| as a binary keyring, as apt's Signed-By
// reads it. Throws PackError.
std::string ExportPublicKey(const std::string& fingerprint);

// The fingerprints of the primary keys in the keyring file |path|.
std::vector<std::string> KeyringFingerprints(const std::string& path);

#endif  // TOOLS_APPPACK_SIGNING_KEY_H_
