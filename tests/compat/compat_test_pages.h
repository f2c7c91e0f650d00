// Pages that the cefcompat test program serves on test://app/.
#ifndef TESTS_COMPAT_COMPAT_TEST_PAGES_H_
#define TESTS_COMPAT_COMPAT_TEST_PAGES_H_

#include <string>

// The body of |path| for the page set |page|; false when there is none.
bool FindTestResource(const std::string& path,
                      std::string* body,
                      std::string* mime);

#endif  // TESTS_COMPAT_COMPAT_TEST_PAGES_H_
