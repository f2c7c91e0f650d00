// The handler factory of the test program's test://app/ scheme.
#ifndef TESTS_COMPAT_COMPAT_TEST_SCHEME_H_
#define TESTS_COMPAT_COMPAT_TEST_SCHEME_H_

#include <string>

#include "include/cef_scheme.h"

// Where the handlers find what they serve besides the test pages.
struct TestSchemeSources {
  std::string media_dir;  // files served under media/
  std::string files_dir;  // files served under files/, read piece by piece
                          // as the program does
  // "ignored": media requests are answered with the whole file (200)
  // whatever their Range; "ignored-noskip": also without a Skip of its own.
  std::string media_ranges;
};

// A factory of handlers for test://app/: pages from compat_test_pages.h,
// the files of |sources|; paths under "current/" through CEF's current
// handler entry points.
CefRefPtr<CefSchemeHandlerFactory> CreateTestSchemeFactory(
    const TestSchemeSources& sources);

#endif  // TESTS_COMPAT_COMPAT_TEST_SCHEME_H_
