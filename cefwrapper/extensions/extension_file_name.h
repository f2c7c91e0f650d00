#ifndef CEFWRAPPER_EXTENSIONS_EXTENSION_FILE_NAME_H_
#define CEFWRAPPER_EXTENSIONS_EXTENSION_FILE_NAME_H_

#include <string_view>

// Whether the program loads the file |name| beside it as an extension: longer
// than ".ext.so", which it ends with, ignoring case. apppack packs by the
// same rule.
bool IsExtensionFileName(std::string_view name);

#endif  // CEFWRAPPER_EXTENSIONS_EXTENSION_FILE_NAME_H_
