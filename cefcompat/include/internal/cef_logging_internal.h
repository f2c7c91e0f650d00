// C entry points behind the logging macros.
#ifndef CEF_INCLUDE_INTERNAL_CEF_LOGGING_INTERNAL_H_
#define CEF_INCLUDE_INTERNAL_CEF_LOGGING_INTERNAL_H_
#pragma once

#include <stddef.h>

#include "include/internal/cef_export.h"

#ifdef __cplusplus
extern "C" {
#endif

// The lowest severity that is logged (-1 verbose ... 3 fatal).
CEF_EXPORT int cef_get_min_log_level(void);

// The verbose level that applies to |file_start|..|N|.
CEF_EXPORT int cef_get_vlog_level(const char* file_start, size_t N);

// Writes one log line; a fatal |severity| ends the process.
CEF_EXPORT void cef_log(const char* file,
                        int line,
                        int severity,
                        const char* message);

#ifdef __cplusplus
}
#endif

#endif  // CEF_INCLUDE_INTERNAL_CEF_LOGGING_INTERNAL_H_
