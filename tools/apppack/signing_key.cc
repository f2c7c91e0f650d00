/*
 * Runs gpg to look up, export and list keys, and parses its colon-separated listings.
 * PrimaryFingerprints serves both the secret key lookup and the keyring files, so their results
 * can be compared directly.
 */
#include "tools/apppack/signing_key.h"

#include <sstream>

#include "tools/apppack/child_process.h"
#include "tools/apppack/pack_error.h"

namespace {

// Counts fields from 0 and returns an empty string when the record has too few, so a short line
// needs no special case.
std::string Field(const std::string& record, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = record.find(':', start);
    if (start == std::string::npos) {
      return "";
    }
    ++start;
  }
  const size_t end = record.find(':', start);
  return record.substr(start, end == std::string::npos ? end : end - start);
}

}  // namespace

std::vector<std::string> PrimaryFingerprints(const std::string& colons) {
  std::vector<std::string> fingerprints;
  std::istringstream lines(colons);
  std::string line;
  // The first "fpr" record after a primary key's record is its own.
  bool want = false;
  while (std::getline(lines, line)) {
    const std::string type = Field(line, 0);
    if (type == "sec" || type == "pub") {
      want = true;
    } else if (type == "fpr" && want) {
      // For the records sec, fpr A, ssb, fpr B only A is kept: taking A clears |want|, and the
      // subkey's record does not set it again.
      fingerprints.push_back(Field(line, 9));
      want = false;
    } else if (type == "ssb" || type == "sub") {
      want = false;
    }
  }
  return fingerprints;
}

std::string SigningKeyFingerprint(const std::string& key_id) {
  const ChildOutput listing =
      RunForOutput({"gpg", "--batch", "--with-colons", "--fixed-list-mode",
                    "--list-secret-keys", "--", key_id});
  const std::vector<std::string> keys = PrimaryFingerprints(listing.output);
  if (listing.exit_code != 0 || keys.empty()) {
    throw PackError("gpg has no secret key '" + key_id +
                    "' (GNUPGHOME, else ~/.gnupg): make one with gpg "
                    "--quick-gen-key, or name yours by its fingerprint");
  }
  // A user id can match several keys. Picking one could sign with the wrong key, so the message
  // lists them all.
  if (keys.size() > 1) {
    std::string list;
    for (const std::string& key : keys) {
      list += " " + key;
    }
    throw PackError("'" + key_id + "' names " + std::to_string(keys.size()) +
                    " secret keys:" + list + "; give one by its fingerprint");
  }
  return keys[0];
}

std::string ExportPublicKey(const std::string& fingerprint) {
  const ChildOutput key =
      RunForOutput({"gpg", "--batch", "--export", "--export-options",
                    "export-minimal", "--", fingerprint});
  // Empty output fails even with exit code 0, so no empty keyring is handed on to be published.
  if (key.exit_code != 0 || key.output.empty()) {
    throw PackError("gpg cannot export the public key " + fingerprint);
  }
  return key.output;
}

std::vector<std::string> KeyringFingerprints(const std::string& path) {
  const ChildOutput listing =
      RunForOutput({"gpg", "--batch", "--with-colons", "--fixed-list-mode",
                    "--show-keys", "--", path});
  // The exit code is not consulted: a file gpg cannot read gives an empty list, which equals no
  // list holding a fingerprint.
  return PrimaryFingerprints(listing.output);
}
