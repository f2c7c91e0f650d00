#ifndef CEFWRAPPER_ASSETS_MIME_TYPES_H_
#define CEFWRAPPER_ASSETS_MIME_TYPES_H_

#include <map>
#include <string>

// Extension (with its dot, lower case) to MIME type. Filled before main() runs
// and only read afterwards, from any thread.
extern const std::map<std::string, std::string> g_mime_types;

// MIME type for a request path, from the text after its last dot;
// "application/octet-stream" for anything the table lacks.
std::string GetMimeType(const std::string& path);

// True for types whose responses carry charset "utf-8".
bool IsTextMimeType(const std::string& mime_type);

#endif  // CEFWRAPPER_ASSETS_MIME_TYPES_H_
