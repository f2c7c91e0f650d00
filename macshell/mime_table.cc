/*
 * Chooses the content type for a URL from the extension of its decoded path. UrlPath and
 * PathExtension reduce the URL to a key for a fixed table, and whatever finds no entry gets
 * kDefaultContentType. The table is const once built, so lookups need no lock.
 */
#include "macshell/mime_table.h"

#include <optional>

#include "macshell/app_url.h"

namespace macshell {

// Keys must be lower case and without a dot, the form PathExtension returns; an entry such as
// "PNG" or ".png" would never match.
const std::map<std::string, std::string>& MimeTable() {
  // Function-local: built once, thread-safe, never destroyed before use.
  static const std::map<std::string, std::string> table = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"xhtml", "application/xhtml+xml"},
      {"js", "application/javascript; charset=utf-8"},
      {"mjs", "application/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json; charset=utf-8"},
      {"xml", "text/xml; charset=utf-8"},
      {"csv", "text/csv; charset=utf-8"},
      {"txt", "text/plain; charset=utf-8"},
      {"vtt", "text/vtt; charset=utf-8"},
      {"wasm", "application/wasm"},
      {"png", "image/png"},
      {"apng", "image/apng"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"svg", "image/svg+xml"},
      {"webp", "image/webp"},
      {"gif", "image/gif"},
      {"tif", "image/tiff"},
      {"tiff", "image/tiff"},
      {"bmp", "image/bmp"},
      {"ico", "image/x-icon"},
      {"avif", "image/avif"},
      {"webm", "video/webm"},
      {"m4a", "audio/mp4"},
      {"mp3", "audio/mpeg"},
      {"mp4", "video/mp4"},
      {"mpg", "video/mpeg"},
      {"mpeg", "video/mpeg"},
      {"opus", "audio/ogg; codecs=opus"},
      {"ogg", "audio/ogg"},
      {"ogv", "video/ogg"},
      {"flac", "audio/flac"},
      {"wav", "audio/wav"},
      {"woff", "application/font-woff"},
      {"woff2", "font/woff2"},
      {"ttf", "application/font-sfnt"},
      {"otf", "application/font-sfnt"},
      {"eot", "application/vnd.ms-fontobject"},
      {"zip", "application/zip"},
      {"pdf", "application/pdf"},
      {"scml", "text/xml"},
      {"scon", "application/json"},
  };
  return table;
}

std::string ContentTypeForUrl(std::string_view url) {
  std::optional<std::string> path = UrlPath(url);
  if (!path) {
    return kDefaultContentType;
  }
  const auto& table = MimeTable();
  // A path without an extension gives an empty key, which is not in the table, so it takes the
  // default as well.
  auto it = table.find(PathExtension(*path));
  return it != table.end() ? it->second : kDefaultContentType;
}

}  // namespace macshell
