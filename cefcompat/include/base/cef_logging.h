// Logging and checks: LOG(severity) << ..., CHECK(cond), CHECK_EQ(a, b),
// DCHECK and friends. Lines are written as
// [pid:tid:MMDD/HHMMSS.uuuuuu:SEVERITY:file.cc(line)] message
#ifndef CEF_INCLUDE_BASE_CEF_LOGGING_H_
#define CEF_INCLUDE_BASE_CEF_LOGGING_H_
#pragma once

#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "include/internal/cef_logging_internal.h"

namespace cef {
namespace logging {

// Provides stream-style logging and checks as macros over a temporary message object. A macro
// first tests its condition; only if the message is wanted does it build the object, stream the
// operands into it, and let its destructor pass the text to cef_log. Comparison checks go through
// helpers that return null on success or a heap string describing the failure, which the message
// object consumes. The debug variants share this path but are switched by DCHECK_IS_ON.
typedef int LogSeverity;
// Higher values are more severe. Verbose levels use the negative side, so VLOG(2) logs with
// severity -2.
const LogSeverity LOGGING_VERBOSE = -1;
const LogSeverity LOGGING_INFO = 0;
const LogSeverity LOGGING_WARNING = 1;
const LogSeverity LOGGING_ERROR = 2;
const LogSeverity LOGGING_FATAL = 3;
const LogSeverity LOGGING_NUM_SEVERITIES = 4;
#if defined(NDEBUG) && !defined(DCHECK_ALWAYS_ON)
// Without debug checks DFATAL drops to an error.
const LogSeverity LOGGING_DFATAL = LOGGING_ERROR;
#else
const LogSeverity LOGGING_DFATAL = LOGGING_FATAL;
#endif

const LogSeverity LOG_VERBOSE = LOGGING_VERBOSE;
const LogSeverity LOG_INFO = LOGGING_INFO;
const LogSeverity LOG_WARNING = LOGGING_WARNING;
const LogSeverity LOG_ERROR = LOGGING_ERROR;
const LogSeverity LOG_FATAL = LOGGING_FATAL;
const LogSeverity LOG_DFATAL = LOGGING_DFATAL;

inline int GetMinLogLevel() {
  return cef_get_min_log_level();
}

inline int GetVlogLevel(const char* file_start, size_t N) {
  return cef_get_vlog_level(file_start, N);
}

// Deduces the length from the __FILE__ literal, so N includes the terminating null character.
template <size_t N>
int GetVlogLevel(const char (&file)[N]) {
  return GetVlogLevel(file, N);
}

// Collects one message and writes it when destroyed.
class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity)
      : severity_(severity), file_(file), line_(line) {}
  // Takes ownership of the string made by a failed comparison and deletes it once copied.
  LogMessage(const char* file, int line, std::string* result)
      : severity_(LOGGING_FATAL), file_(file), line_(line) {
    stream_ << "Check failed: " << *result;
    delete result;
  }
  LogMessage(const char* file,
             int line,
             LogSeverity severity,
             std::string* result)
      : severity_(severity), file_(file), line_(line) {
    stream_ << "Check failed: " << *result;
    delete result;
  }
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  // The temporary dies at the end of the full statement, after the last << has run, so the whole
  // message is written in one call.
  ~LogMessage() { cef_log(file_, line_, severity_, stream_.str().c_str()); }

  std::ostream& stream() { return stream_; }

 private:
  LogSeverity severity_;
  std::ostringstream stream_;
  const char* file_;
  const int line_;
};

// Turns "LOG(...) << x" into a void expression for the ternary below.
class LogMessageVoidify {
 public:
  LogMessageVoidify() = default;
  // & binds looser than << but tighter than ?:, so the whole << chain runs first and its result is
  // then turned into void.
  void operator&(std::ostream&) {}
};

// Returns a heap string that the caller must free; the LogMessage constructors taking a result do
// so.
template <class t1, class t2>
std::string* MakeCheckOpString(const t1& v1, const t2& v2, const char* names) {
  std::ostringstream ss;
  ss << names << " (" << v1 << " vs. " << v2 << ")";
  return new std::string(ss.str());
}

// Null means the comparison held, so success allocates nothing. The plain int overload is
// preferred over the template when both operands are int. CHECK_EQ(2, 3) yields "2 == 3 (2 vs.
// 3)".
#define CEF_DEFINE_CHECK_OP_IMPL(name, op)                                   \
  template <class t1, class t2>                                              \
  inline std::string* Check##name##Impl(const t1& v1, const t2& v2,          \
                                        const char* names) {                 \
    if (v1 op v2) {                                                          \
      return nullptr;                                                        \
    }                                                                        \
    return MakeCheckOpString(v1, v2, names);                                 \
  }                                                                          \
  inline std::string* Check##name##Impl(int v1, int v2, const char* names) { \
    if (v1 op v2) {                                                          \
      return nullptr;                                                        \
    }                                                                        \
    return MakeCheckOpString(v1, v2, names);                                 \
  }
CEF_DEFINE_CHECK_OP_IMPL(EQ, ==)
CEF_DEFINE_CHECK_OP_IMPL(NE, !=)
CEF_DEFINE_CHECK_OP_IMPL(LE, <=)
CEF_DEFINE_CHECK_OP_IMPL(LT, <)
CEF_DEFINE_CHECK_OP_IMPL(GE, >=)
CEF_DEFINE_CHECK_OP_IMPL(GT, >)
#undef CEF_DEFINE_CHECK_OP_IMPL

}  // namespace logging
}  // namespace cef

#define LOG_IS_ON(severity) \
  ((::cef::logging::LOGGING_##severity) >= ::cef::logging::GetMinLogLevel())
// The threshold is looked up for the file using the macro: with level 1, VLOG(1) is on and VLOG(2)
// is off.
#define VLOG_IS_ON(verboselevel) \
  ((verboselevel) <= ::cef::logging::GetVlogLevel(__FILE__))

// When the condition is false, neither the message object nor the operands streamed after the
// macro are evaluated, so those operands must not carry needed side effects.
#define LAZY_STREAM(stream, condition) \
  !(condition) ? (void)0 : ::cef::logging::LogMessageVoidify() & (stream)

#define LOG_STREAM(severity)                                     \
  ::cef::logging::LogMessage(__FILE__, __LINE__,                 \
                             ::cef::logging::LOGGING_##severity) \
      .stream()

#define LOG(severity) LAZY_STREAM(LOG_STREAM(severity), LOG_IS_ON(severity))
#define LOG_IF(severity, condition) \
  LAZY_STREAM(LOG_STREAM(severity), LOG_IS_ON(severity) && (condition))

#define VLOG_STREAM(verbose_level) \
  ::cef::logging::LogMessage(__FILE__, __LINE__, -(verbose_level)).stream()
#define VLOG(verbose_level) \
  LAZY_STREAM(VLOG_STREAM(verbose_level), VLOG_IS_ON(verbose_level))
#define VLOG_IF(verbose_level, condition) \
  LAZY_STREAM(VLOG_STREAM(verbose_level), \
              VLOG_IS_ON(verbose_level) && (condition))

// Goes through LOG_IF, so unlike CHECK it also depends on the minimum log level.
#define LOG_ASSERT(condition) \
  LOG_IF(FATAL, !(condition)) << "Assert failed: " #condition ". "

// The condition is evaluated once in all builds, and the minimum log level is not consulted.
#define CHECK(condition)                       \
  LAZY_STREAM(LOG_STREAM(FATAL), !(condition)) \
      << "Check failed: " #condition ". "

// Each operand is evaluated once, as a helper argument. The string declared in the if passes to
// LogMessage, which deletes it. Both operands need an operator<< for the failure text.
#define CHECK_OP(name, op, val1, val2)                          \
  if (std::string* _result = ::cef::logging::Check##name##Impl( \
          (val1), (val2), #val1 " " #op " " #val2))             \
  ::cef::logging::LogMessage(__FILE__, __LINE__, _result).stream()

#define CHECK_EQ(val1, val2) CHECK_OP(EQ, ==, val1, val2)
#define CHECK_NE(val1, val2) CHECK_OP(NE, !=, val1, val2)
#define CHECK_LE(val1, val2) CHECK_OP(LE, <=, val1, val2)
#define CHECK_LT(val1, val2) CHECK_OP(LT, <, val1, val2)
#define CHECK_GE(val1, val2) CHECK_OP(GE, >=, val1, val2)
#define CHECK_GT(val1, val2) CHECK_OP(GT, >, val1, val2)

#if defined(NDEBUG) && !defined(DCHECK_ALWAYS_ON)
#define DCHECK_IS_ON() 0
#else
#define DCHECK_IS_ON() 1
#endif

// The constant 0 or 1 keeps debug statements compiled in all builds, so they cannot go stale,
// while they do nothing when checks are off.
#define DLOG_IS_ON(severity) (DCHECK_IS_ON() && LOG_IS_ON(severity))
#define DLOG(severity) LAZY_STREAM(LOG_STREAM(severity), DLOG_IS_ON(severity))
#define DLOG_IF(severity, condition) \
  LAZY_STREAM(LOG_STREAM(severity), DLOG_IS_ON(severity) && (condition))
#define DVLOG(verbose_level)              \
  LAZY_STREAM(VLOG_STREAM(verbose_level), \
              DCHECK_IS_ON() && VLOG_IS_ON(verbose_level))

// With checks off the condition must still compile but is not evaluated, so it must not do work
// the program relies on.
#define DCHECK(condition)                                                \
  LAZY_STREAM(LOG_STREAM(DFATAL), DCHECK_IS_ON() ? !(condition) : false) \
      << "Check failed: " #condition ". "

// The outer if skips the comparison, and with it the operands, when checks are off.
#define DCHECK_OP(name, op, val1, val2)                               \
  if (DCHECK_IS_ON())                                                 \
    if (std::string* _result = ::cef::logging::Check##name##Impl(     \
            (val1), (val2), #val1 " " #op " " #val2))                 \
  ::cef::logging::LogMessage(__FILE__, __LINE__,                      \
                             ::cef::logging::LOGGING_DFATAL, _result) \
      .stream()

#define DCHECK_EQ(val1, val2) DCHECK_OP(EQ, ==, val1, val2)
#define DCHECK_NE(val1, val2) DCHECK_OP(NE, !=, val1, val2)
#define DCHECK_LE(val1, val2) DCHECK_OP(LE, <=, val1, val2)
#define DCHECK_LT(val1, val2) DCHECK_OP(LT, <, val1, val2)
#define DCHECK_GE(val1, val2) DCHECK_OP(GE, >=, val1, val2)
#define DCHECK_GT(val1, val2) DCHECK_OP(GT, >, val1, val2)

// With checks off this does nothing and execution carries on past it.
#define NOTREACHED() DCHECK(false)
// NOTIMPLEMENTED() marks code paths that are not implemented. As in CEF,
// NOTIMPLEMENTED_POLICY picks what it does: 4 (the default) logs an error
// each time, 5 logs it once per call site.
#ifndef NOTIMPLEMENTED_POLICY
#define NOTIMPLEMENTED_POLICY 4
#endif

// Contains a << itself, so it only works directly after a stream's <<.
#define NOTIMPLEMENTED_MSG "Not implemented reached in " << __PRETTY_FUNCTION__

#if NOTIMPLEMENTED_POLICY == 4
#define NOTIMPLEMENTED() LOG(ERROR) << NOTIMPLEMENTED_MSG
#elif NOTIMPLEMENTED_POLICY == 5
// The static flag belongs to each expansion, which gives once per call site. The do/while makes it
// a single statement, so unlike policy 4 nothing can be streamed onto it.
#define NOTIMPLEMENTED()                               \
  do {                                                 \
    static bool logged_once = false;                   \
    LOG_IF(ERROR, !logged_once) << NOTIMPLEMENTED_MSG; \
    logged_once = true;                                \
  } while (0)
#else
#error "NOTIMPLEMENTED_POLICY: only 4 and 5 are supported"
#endif

#endif  // CEF_INCLUDE_BASE_CEF_LOGGING_H_
