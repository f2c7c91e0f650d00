/*
 * Maps URLs to files below www/ and finds file extensions, working on text alone without asking
 * the file system. FileForUrl gets its path from UrlPath, which cuts the URL apart first and
 * decodes last, and then checks the decoded text, because an escape can hide a dot, a slash or a
 * NUL.
 */
#include "macshell/app_url.h"

namespace macshell {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded.push_back(text[i]);
      continue;
    }
    // Both digits must be present: "a%41" passes with its last digit at index 3 of 4, "a%4" is
    // refused.
    if (i + 2 >= text.size()) {
      return std::nullopt;
    }
    int high = HexValue(text[i + 1]);
    int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    decoded.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return decoded;
}

// Compares whole segments, so "/a/../b" matches and "/a..b" does not.
bool HasParentSegment(std::string_view path) {
  size_t start = 0;
  // start may equal size(), which is the empty segment after a trailing slash; the next step goes
  // past it and ends the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    if (path.substr(start, end - start) == "..") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string AppBaseUrl() {
  return std::string(kAppScheme) + "://" + kAppHost + "/";
}

std::optional<std::string> UrlPath(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return std::nullopt;
  }
  std::string_view rest = url.substr(colon + 1);
  // Cut before decoding, so an escaped "?" stays in the path: "/a%3Fb?x" gives "/a?b".
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.substr(0, 2) == "//") {
    // Skip the authority (host and port); the path starts at its end.
    size_t path_start = rest.find('/', 2);
    if (path_start == std::string_view::npos) {
      return std::nullopt;
    }
    rest = rest.substr(path_start);
  }
  if (rest.empty() || rest.front() != '/') {
    return std::nullopt;
  }
  return PercentDecode(rest);
}

std::optional<std::string> FileForUrl(std::string_view resource_dir,
                                      std::string_view url) {
  std::optional<std::string> path = UrlPath(url);
  if (!path || HasParentSegment(*path) ||
      path->find('\0') != std::string::npos) {
    return std::nullopt;
  }
  std::string file(resource_dir);
  if (file.empty() || file.back() != '/') {
    file.push_back('/');
  }
  file += "www";
  file += *path;
  return file;
}

std::string PathExtension(std::string_view path) {
  // Without a slash, rfind gives npos and adding 1 wraps to 0, which keeps the whole text.
  std::string_view name = path.substr(path.rfind('/') + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return std::string();
  }
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return extension;
}

}  // namespace macshell
