#include "tools/apppack/app_manifest.h"

#include <cctype>
#include <exception>
#include <filesystem>

#include <nlohmann/json.hpp>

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

std::string Quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false,
                                   nlohmann::json::error_handler_t::replace);
}

std::string MaintainerOf(const nlohmann::json& root) {
  if (!root.is_object() || !root.contains("author")) {
    return "";
  }
  const nlohmann::json& author = root["author"];
  if (author.is_string()) {
    return author.get<std::string>();
  }
  const std::string name = GetJsonString(author, "name", "");
  const std::string email = GetJsonString(author, "email", "");
  if (name.empty()) {
    return "";
  }
  return email.empty() ? name : name + " <" + email + ">";
}

std::vector<std::string> CategoriesOf(const nlohmann::json& root,
                                      const std::string& path) {
  if (!root.is_object() || !root.contains("categories")) {
    return {"Game"};
  }
  const nlohmann::json& list = root["categories"];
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
  manifest.version = GetJsonString(root, "version", "");
  manifest.description = GetJsonString(root, "description", "");
  manifest.maintainer = MaintainerOf(root);
  manifest.categories = CategoriesOf(root, path);
  return manifest;
}

std::string CheckedFileStem(const std::string& id) {
  bool valid = id != "." && id != "..";
  for (char c : id) {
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
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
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
