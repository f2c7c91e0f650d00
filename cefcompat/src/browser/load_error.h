// WebKit/GIO load errors as Chromium's net error numbers and names.
#ifndef CEFCOMPAT_SRC_BROWSER_LOAD_ERROR_H_
#define CEFCOMPAT_SRC_BROWSER_LOAD_ERROR_H_

#include <glib.h>

#include "include/internal/cef_types.h"

namespace cefcompat {

cef_errorcode_t ErrorCodeFor(const GError* error);
// Chromium's short name, e.g. "ERR_NAME_NOT_RESOLVED".
const char* ErrorName(cef_errorcode_t code);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_LOAD_ERROR_H_
