// Log lines in Chromium's format on standard error.

#include "src/common/logging_impl.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "include/base/cef_logging.h"

namespace cefcompat {
namespace {

// Filters log messages by severity and writes each accepted one to standard error as a single
// prefixed line. ConfigureLogging() works out two process-wide levels and SetLogLevels() stores
// them; the C functions that CEF's logging macros call read them back. Severities rise from
// negative verbose levels through info at 0 to fatal at 3, and a message below the minimum is
// dropped. The levels are atomic, so any thread may log while they change, and they start at info,
// so logging works before configuration.
std::atomic<int> g_min_log_level{cef::logging::LOGGING_INFO};
std::atomic<int> g_vlog_level{0};

const char* SeverityName(int severity) {
  switch (severity) {
    case cef::logging::LOGGING_INFO:
      return "INFO";
    case cef::logging::LOGGING_WARNING:
      return "WARNING";
    case cef::logging::LOGGING_ERROR:
      return "ERROR";
    case cef::logging::LOGGING_FATAL:
      return "FATAL";
    default:
      return nullptr;  // verbose: "VERBOSE<level>"
  }
}

}  // namespace

void ConfigureLogging(cef_log_severity_t severity,
                      CefRefPtr<CefCommandLine> command_line) {
  int level = cef::logging::LOGGING_INFO;
  int vlog = 0;
  switch (severity) {
    case LOGSEVERITY_VERBOSE:
      level = cef::logging::LOGGING_VERBOSE;
      vlog = 1;
      break;
    case LOGSEVERITY_WARNING:
      level = cef::logging::LOGGING_WARNING;
      break;
    case LOGSEVERITY_ERROR:
      level = cef::logging::LOGGING_ERROR;
      break;
    case LOGSEVERITY_FATAL:
    // Disabling still leaves fatal messages, which cef_log() prints before it aborts.
    case LOGSEVERITY_DISABLE:
      level = cef::logging::LOGGING_FATAL;
      break;
    default:
      break;
  }
  if (command_line) {
    // An unknown value matches no branch and leaves the level from |severity| in place.
    if (command_line->HasSwitch("log-severity")) {
      std::string value = command_line->GetSwitchValue("log-severity");
      if (value == "verbose") {
        level = cef::logging::LOGGING_VERBOSE;
        vlog = vlog > 1 ? vlog : 1;
      } else if (value == "info") {
        level = cef::logging::LOGGING_INFO;
      } else if (value == "warning") {
        level = cef::logging::LOGGING_WARNING;
      } else if (value == "error") {
        level = cef::logging::LOGGING_ERROR;
      } else if (value == "fatal" || value == "disable") {
        level = cef::logging::LOGGING_FATAL;
      }
    }
    if (command_line->HasSwitch("v")) {
      // atoi() yields 0 for text that is no number, which leaves |level| alone.
      vlog = std::atoi(command_line->GetSwitchValue("v").ToString().c_str());
      if (vlog > 0 && level > cef::logging::LOGGING_VERBOSE) {
        // Verbose level n has severity -n, so the minimum must drop along with it: "--v=2" at info
        // gives -2 and lets levels 1 and 2 through, even after "--log-severity=error".
        level = -vlog;
      }
    }
  }
  SetLogLevels(level, vlog);
}

void SetLogLevels(int min_level, int vlog_level) {
  g_min_log_level = min_level;
  g_vlog_level = vlog_level;
}

int GetVlogLevelValue() {
  return g_vlog_level;
}

}  // namespace cefcompat

extern "C" {

int cef_get_min_log_level(void) {
  return cefcompat::g_min_log_level;
}

int cef_get_vlog_level(const char* file_start, size_t N) {
  // The file name is ignored: one verbose level holds for all source files.
  return cefcompat::g_vlog_level;
}

void cef_log(const char* file, int line, int severity, const char* message) {
  // With a minimum of 1 (warning), info at 0 is dropped. Fatal passes whatever the minimum is,
  // because the abort below must still happen.
  if (severity < cefcompat::g_min_log_level &&
      severity < cef::logging::LOGGING_FATAL) {
    return;
  }
  const char* base = std::strrchr(file, '/');
  base = base ? base + 1 : file;

  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm local;
  localtime_r(&tv.tv_sec, &local);

  const char* name = cefcompat::SeverityName(severity);
  char verbose[24];
  if (!name) {
    // Severity -2 reads "VERBOSE2"; the buffer has room for the digits of any int.
    std::snprintf(verbose, sizeof(verbose), "VERBOSE%d", -severity);
    name = verbose;
  }
  char prefix[160];
  // A very long file name is cut to fit the buffer, while the message is appended in full
  // afterwards. The time 14:05:09 plus 42 microseconds prints as 140509.000042.
  std::snprintf(prefix, sizeof(prefix),
                "[%d:%ld:%02d%02d/%02d%02d%02d.%06ld:%s:%s(%d)] ", getpid(),
                static_cast<long>(syscall(SYS_gettid)), local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<long>(tv.tv_usec), name, base, line);
  std::string text = prefix;
  text += message ? message : "";
  text += '\n';
  // One write per line so that lines of several threads do not interleave.
  ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
  // Comes after the write, which is unbuffered, so the reason is handed to standard error before
  // the process dies.
  if (severity >= cef::logging::LOGGING_FATAL) {
    std::abort();
  }
}

}  // extern "C"
