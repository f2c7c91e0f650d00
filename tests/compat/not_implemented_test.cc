// NOTIMPLEMENTED() as cefcompat's own code builds it: CEF's once-per-call-site
// policy, so a stub called every frame does not flood the log.
#define NOTIMPLEMENTED_POLICY 5

#include <string>

#include <gtest/gtest.h>

#include "include/base/cef_logging.h"

namespace {

int Unfinished() {
  NOTIMPLEMENTED();
  return 0;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++n;
  }
  return n;
}

TEST(CefNotImplementedTest, LogsAnErrorOncePerCallSite) {
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    Unfinished();
  }
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(1u, Occurrences(out,
                            "Not implemented reached in int "
                            "{anonymous}::Unfinished()"))
      << out;
  EXPECT_NE(std::string::npos, out.find(":ERROR:not_implemented_test.cc("))
      << out;
}

}  // namespace
