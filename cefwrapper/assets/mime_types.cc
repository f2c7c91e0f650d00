/*
 * Picks the MIME type for a request path by looking up its lower-cased extension in one constant
 * table, and tells which types count as text. GetMimeType falls back to a generic binary type, so
 * a caller gets a usable string for any path. IsTextMimeType works on the type string alone and
 * never consults the table.
 */
#include "cefwrapper/assets/mime_types.h"

#include <cctype>

// Keys must be lower case with their dot, because GetMimeType lower-cases the extension before the
// lookup; a key such as ".PNG" would never match.
const std::map<std::string, std::string> g_mime_types = {
    {".html", "text/html"},
    {".htm", "text/html"},
    {".xhtml", "application/xhtml+xml"},
    {".js", "application/javascript"},
    {".mjs", "application/javascript"},
    {".ts", "application/typescript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".xml", "text/xml"},
    {".csv", "text/csv"},
    {".tsv", "text/tab-separated-values"},
    {".txt", "text/plain"},
    {".vtt", "text/vtt"},
    {".md", "text/markdown"},
    {".ini", "text/plain"},
    {".wasm", "application/wasm"},
    {".wast", "application/wast"},
    {".png", "image/png"},
    {".apng", "image/apng"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".jxl", "image/jxl"},
    {".svg", "image/svg+xml"},
    {".webp", "image/webp"},
    {".gif", "image/gif"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".bmp", "image/bmp"},
    {".ico", "image/x-icon"},
    {".avif", "image/avif"},
    {".webm", "video/webm"},
    {".m4a", "audio/mp4"},
    {".mp3", "audio/mpeg"},
    {".mp4", "video/mp4"},
    {".mpg", "video/mpeg"},
    {".mpeg", "video/mpeg"},
    {".opus", "audio/ogg; codecs=opus"},
    {".ogg", "audio/ogg"},
    {".ogv", "video/ogg"},
    {".flac", "audio/flac"},
    {".wav", "audio/wav"},
    {".mid", "audio/midi"},
    {".midi", "audio/midi"},
    {".kar", "audio/midi"},
    {".woff", "application/font-woff"},
    {".woff2", "font/woff2"},
    {".ttf", "application/font-sfnt"},
    {".otf", "application/font-sfnt"},
    {".eot", "application/vnd.ms-fontobject"},
    {".zip", "application/zip"},
    {".pdf", "application/pdf"},
    {".scml", "text/xml"},
    {".scon", "application/json"},
};

std::string GetMimeType(const std::string& path) {
  std::string extension;
  // The last dot of the whole path counts, even one in a folder name: "/v1.2/readme" gives
  // ".2/readme", which the table lacks. "/a/b.min.JS" gives ".js". Without a dot the extension
  // stays empty and also misses.
  size_t dot = path.rfind('.');
  if (dot != std::string::npos) {
    extension = path.substr(dot);
    for (char& c : extension) {
      // tolower is undefined for negative values other than EOF, so a byte above 0x7F must go
      // through unsigned char first.
      c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
  }
  auto it = g_mime_types.find(extension);
  return it == g_mime_types.end() ? "application/octet-stream" : it->second;
}

bool IsTextMimeType(const std::string& mime_type) {
  // The three application types must match exactly, so "application/json" with parameters after it
  // would not count as text.
  return mime_type.compare(0, 5, "text/") == 0 ||
         mime_type == "application/javascript" ||
         mime_type == "application/typescript" ||
         mime_type == "application/json";
}
