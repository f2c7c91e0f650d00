/*
 * Reads an app's package.json into an AppManifest and derives from it the strings that packaging
 * needs: file names, the Debian package name, version and maintainer, and warning lines.
 * ReadAppManifest reads the file; the program's own parser judges the text first, then a second
 * parse yields the packaging keys. It stores the id and version without checking their characters,
 * so a caller passes them through the checking functions further down before they become part of a
 * path or a Debian field. Those functions work on strings alone and throw PackError with a message
 * that shows the refused value or names its key.
 */
#include "tools/apppack/app_manifest.h"

#include <cctype>
#include <exception>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "cefwrapper/assets/resource_util.h"
#include "cefwrapper/json_util.h"
#include "cefwrapper/path_util.h"
#include "tools/apppack/pack_error.h"

namespace {

bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiLower(char c) {
  return c >= 'a' && c <= 'z';
}

bool IsAsciiAlnum(char c) {
  return IsAsciiDigit(c) || IsAsciiLower(c) || (c >= 'A' && c <= 'Z');
}

// True for an empty text too, so callers that need at least one character test for that
// themselves.
bool AllOf(const std::string& text, const char* extra, bool upper_allowed) {
  for (char c : text) {
    const bool ok =
        IsAsciiDigit(c) || IsAsciiLower(c) ||
        (upper_allowed && c >= 'A' && c <= 'Z') ||
        (c != '\0' && std::string(extra).find(c) != std::string::npos);
    if (!ok) {
      return false;
    }
  }
  return true;
}

// Puts user text into a message as a JSON string: control characters come out as escapes, so the
// message stays on one line, and invalid UTF-8 is replaced, where the default handler would throw
// from inside the error path.
std::string Quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false,
                                   nlohmann::json::error_handler_t::replace);
}

struct Contact {
  std::string name;
  std::string email;
};

// npm's person string, "Name <mail> (url)", the bracketed parts optional.
Contact ContactFromText(std::string text) {
  text = TrimWhitespace(text);
  // The url part goes first, because the test for the mail part below expects the text to end in
  // ">".
  if (!text.empty() && text.back() == ')') {
    const size_t open = text.rfind('(');
    if (open != std::string::npos) {
      text = TrimWhitespace(text.substr(0, open));
    }
  }
  Contact contact;
  const size_t open = text.find('<');
  if (open != std::string::npos && !text.empty() && text.back() == '>') {
    contact.name = TrimWhitespace(text.substr(0, open));
    // The length leaves out both brackets: "Ann <m@d>" has 9 characters with "<" at 4, so 9 - 4 -
    // 2 = 3 characters remain, "m@d". As the text ends in ">" after the "<", the subtraction
    // cannot go below zero.
    contact.email =
        TrimWhitespace(text.substr(open + 1, text.size() - open - 2));
  } else {
    // Without a closed bracket pair the whole text counts as the name and the mail stays empty,
    // which only DebianMaintainer later refuses.
    contact.name = text;
  }
  return contact;
}

// A person as a string or as npm's object form {"name", "email", "url"}.
Contact ContactOf(const nlohmann::json& value) {
  if (value.is_string()) {
    return ContactFromText(value.get<std::string>());
  }
  return {TrimWhitespace(GetJsonString(value, "name", "")),
          TrimWhitespace(GetJsonString(value, "email", ""))};
}

// A line break would end the one-line Maintainer field early, and angle brackets would be confused
// with those around the address. Bytes from 0x80 up pass, so UTF-8 names are accepted.
bool IsPlainName(const std::string& name) {
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '<' || c == '>') {
      return false;
    }
  }
  return !name.empty();
}

// local@domain.name: printable ASCII without spaces or the characters that
// delimit addresses, and a domain of at least two non-empty labels.
bool IsMailAddress(const std::string& email) {
  const size_t at = email.find('@');
  if (at == std::string::npos || at == 0 ||
      email.find('@', at + 1) != std::string::npos) {
    return false;
  }
  for (char c : email) {
    // Refuses non-ASCII bytes whether char is signed or not: where it is signed they are negative
    // and meet the first test, elsewhere they meet the second.
    if (c <= 0x20 || c >= 0x7f ||
        std::string("<>()[],;:\\\"").find(c) != std::string::npos) {
      return false;
    }
  }
  const std::string domain = email.substr(at + 1);
  // The search for "." comes first so that front() and back() are not called on an empty domain,
  // as in "name@".
  return domain.find('.') != std::string::npos && domain.front() != '.' &&
         domain.back() != '.' && domain.find("..") == std::string::npos;
}

// A missing key gives the default, but a key that is present must hold a non-empty list of
// non-empty strings. The allowed characters leave out ";", which separates the items of a desktop
// entry's Categories.
std::vector<std::string> CategoriesOf(const nlohmann::json& root,
                                      const std::string& path) {
  if (!root.is_object() || !root.contains(package_keys::kCategories)) {
    return {"Game"};
  }
  const nlohmann::json& list = root[package_keys::kCategories];
  std::vector<std::string> categories;
  bool valid = list.is_array() && !list.empty();
  if (valid) {
    for (const nlohmann::json& item : list) {
      if (!item.is_string() || item.get<std::string>().empty() ||
          !AllOf(item.get<std::string>(), "-_", true)) {
        valid = false;
        break;
      }
      categories.push_back(item.get<std::string>());
    }
  }
  if (!valid) {
    throw PackError("\"categories\" in '" + path +
                    "' must be a list of desktop menu categories, such as "
                    "[\"Game\", \"ArcadeGame\"]");
  }
  return categories;
}

}  // namespace

AppManifest ReadAppManifest(const std::string& app_dir) {
  const std::string path = app_dir + "package.json";
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw PackError("no package.json in '" + app_dir + "'");
  }
  AppManifest manifest;
  const std::string text = ReadWholeFile(path);
  try {
    manifest.config.Parse(text);
  } catch (const std::exception& e) {
    // An empty file gets its own wording, because the parser's message for it would say less to
    // the user.
    std::string reason = text.empty() ? "it is empty" : e.what();
    throw PackError("'" + path +
                    "' is not a valid package.json (a JSON object): " + reason);
  }
  if (manifest.config.name.empty()) {
    throw PackError("no \"name\" field in '" + path +
                    "': linux-shell needs a non-empty string");
  }
  if (manifest.config.id.empty()) {
    throw PackError("no \"id\" field in '" + path +
                    "': linux-shell needs a non-empty string");
  }
  // Parse accepted the text, so this parse succeeds.
  const nlohmann::json root = nlohmann::json::parse(text);
  manifest.version = GetJsonString(root, package_keys::kVersion, "");
  manifest.description = GetJsonString(root, package_keys::kDescription, "");
  for (const char* key : {package_keys::kMaintainer, package_keys::kAuthor}) {
    // An empty |maintainer_key| means that no key was found yet, so the first one present wins. A
    // "maintainer" without a usable name or mail still hides a good "author"; DebianMaintainer
    // then names "maintainer" in its error.
    if (manifest.maintainer_key.empty() && root.contains(key)) {
      const Contact contact = ContactOf(root[key]);
      manifest.maintainer_key = key;
      manifest.maintainer_name = contact.name;
      manifest.maintainer_email = contact.email;
    }
  }
  // Read on its own, since the loop above skips "author" when "maintainer" is present.
  if (root.contains(package_keys::kAuthor)) {
    manifest.author_name = ContactOf(root[package_keys::kAuthor]).name;
  }
  if (root.contains(package_keys::kLicense)) {
    const nlohmann::json& license = root[package_keys::kLicense];
    // A missing licence is allowed and stays empty, while a blank one or one that is not a string
    // is an error.
    if (!license.is_string() ||
        TrimWhitespace(license.get<std::string>()).empty()) {
      throw PackError("\"license\" in '" + path +
                      "' must be a string such as \"MIT\" (an SPDX licence "
                      "expression) or \"UNLICENSED\"");
    }
    manifest.license = TrimWhitespace(license.get<std::string>());
  }
  manifest.categories = CategoriesOf(root, path);
  manifest.unknown_keys = UnknownPackageKeys(root);
  return manifest;
}

std::string DebianMaintainer(const AppManifest& manifest,
                             const std::string& package_json) {
  const std::string example =
      "\"Your Name <you@example.org>\" or {\"name\": \"Your Name\", "
      "\"email\": \"you@example.org\"}";
  if (manifest.maintainer_key.empty()) {
    throw PackError("no \"author\" in '" + package_json +
                    "': a Debian package names its maintainer; add "
                    "\"author\": " +
                    example + " (or a \"maintainer\" key of that form)");
  }
  if (!IsPlainName(manifest.maintainer_name) ||
      !IsMailAddress(manifest.maintainer_email)) {
    throw PackError("the \"" + manifest.maintainer_key + "\" in '" +
                    package_json +
                    "' gives no name and e-mail address for the Debian "
                    "package's maintainer: write " +
                    example);
  }
  // A name with the characters that separate addresses is quoted, so that
  // the field stays one address.
  std::string name = manifest.maintainer_name;
  if (name.find_first_of(",;:@()[]\"\\") != std::string::npos) {
    std::string quoted = "\"";
    for (char c : name) {
      // Inside the quotes these two need a backslash: the name Foo, "Bar" becomes "Foo, \"Bar\"".
      if (c == '"' || c == '\\') {
        quoted.push_back('\\');
      }
      quoted.push_back(c);
    }
    name = quoted + "\"";
  }
  return name + " <" + manifest.maintainer_email + ">";
}

std::vector<std::string> UnknownKeyWarnings(const AppManifest& manifest,
                                            const std::string& package_json) {
  std::vector<std::string> lines;
  for (const UnknownPackageKey& key : manifest.unknown_keys) {
    lines.push_back(
        "unknown key " + Quoted(key.name) +
        (key.object.empty() ? "" : " inside " + Quoted(key.object)) + " in '" +
        package_json + "': linux-shell and apppack ignore it");
  }
  return lines;
}

// An empty id would pass here; ReadAppManifest has already refused it.
std::string CheckedFileStem(const std::string& id) {
  bool valid = id != "." && id != "..";
  for (char c : id) {
    // The cast matters where char is signed: without it each byte of a UTF-8 letter would be
    // negative and count as a control character.
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      valid = false;
    }
  }
  if (!valid) {
    throw PackError("the id " + Quoted(id) +
                    " cannot name a file: it must not be \".\" or \"..\" "
                    "nor hold \"/\" or control characters");
  }
  return id;
}

std::string DebianPackageName(const std::string& id) {
  std::string name = id;
  for (char& c : name) {
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // The size test stands first, so name[0] exists when it is read. "My.Game" becomes "my.game" and
  // passes; "My_Game" becomes "my_game" and fails on "_".
  if (name.size() < 2 || !IsAsciiAlnum(name[0]) || !AllOf(name, "+-.", false)) {
    throw PackError("the id " + Quoted(id) +
                    " cannot make a Debian package name: lower-cased it is " +
                    Quoted(name) +
                    ", but a package name holds only a-z, 0-9, '+', '-' and "
                    "'.', starts with a letter or digit and is at least 2 "
                    "characters long");
  }
  return name;
}

std::string CheckedVersion(const std::string& version) {
  // An empty version passes and means that file names carry none. Neither "/" nor ":" is allowed,
  // so the version cannot add a folder to a path or hold a Debian epoch.
  if (!AllOf(version, ".+~_-", true)) {
    throw PackError("the \"version\" " + Quoted(version) +
                    " cannot be part of a file name: use only letters, "
                    "digits and \".+~_-\"");
  }
  return version;
}

std::string DebianVersion(const std::string& version) {
  if (version.empty()) {
    return "0";
  }
  // Stricter than CheckedVersion: "1.0_2" may name a tarball but is refused here, as "_" separates
  // the parts of a .deb file name.
  if (!IsAsciiDigit(version[0]) || !AllOf(version, ".+~-", true)) {
    throw PackError("the \"version\" " + Quoted(version) +
                    " cannot be a Debian version: it must start with a digit "
                    "and hold only letters, digits and \".+~-\"");
  }
  // What follows the last "-" is the Debian revision, which must not be
  // empty; an epoch is never there, as the version also names files.
  if (version.back() == '-') {
    throw PackError("the \"version\" " + Quoted(version) +
                    " cannot be a Debian version: a \"-\" must be followed "
                    "by a Debian revision, such as \"1.0-1\"");
  }
  return version;
}

std::string DisplayName(const AppManifest& manifest) {
  return manifest.config.window_title.empty() ? manifest.config.name
                                              : manifest.config.window_title;
}
