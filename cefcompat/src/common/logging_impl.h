// Process-wide logging configuration shared by both process sides.
#ifndef CEFCOMPAT_SRC_COMMON_LOGGING_IMPL_H_
#define CEFCOMPAT_SRC_COMMON_LOGGING_IMPL_H_

#include <string>

#include "include/cef_command_line.h"
#include "include/internal/cef_types.h"

namespace cefcompat {

// Applies CEF's logging settings: the settings' severity, then the
// "log-severity" and "v" switches (which win, as in CEF).
void ConfigureLogging(cef_log_severity_t severity,
                      CefRefPtr<CefCommandLine> command_line);

// Sets the minimum level directly (-1 verbose ... 3 fatal) and the verbose
// level, e.g. as handed to the web process.
void SetLogLevels(int min_level, int vlog_level);
int GetVlogLevelValue();

// Tasks are accepted between start-up and shutdown of the process side
// (CefInitialize .. CefShutdown; the web-process module's start), as in CEF.
void SetTaskPostingEnabled(bool enabled);
bool TaskPostingEnabled();

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_COMMON_LOGGING_IMPL_H_
