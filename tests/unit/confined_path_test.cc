#include "cefwrapper/confined_path.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ConfinedPathTest, OnlyPathsThatStayInsideTheFolderPass) {
  const struct {
    std::string path;  // decoded already, as callers pass it
    bool confined;
    bool plain;
  } cases[] = {
      {"index.html", true, true},
      {"a/b/c.js", true, true},
      {"...", true, true},
      {"..a", true, true},
      {"a..", true, true},
      {".hidden/x", true, true},
      // Escapes are decoded before the check; left escaped they are a name.
      {"%2e%2e/secret", true, true},
      // "\" separates nothing on Linux and macOS: one odd name, inside.
      {"..\\secret", true, true},
      {"a\\..\\..\\b", true, true},
      // Spellings of the folder itself or of a path inside it.
      {"", true, false},
      {".", true, false},
      {"./a", true, false},
      {"a/./b", true, false},
      {"a//b", true, false},
      {"a/", true, false},
      // Parent segments anywhere.
      {"..", false, false},
      {"../a", false, false},
      {"a/..", false, false},
      {"a/../b", false, false},
      {"a/b/../../../c", false, false},
      {"./../a", false, false},
      // Absolute paths.
      {"/", false, false},
      {"/etc/passwd", false, false},
      {"//etc/passwd", false, false},
      // A NUL would end the name early at the system call.
      {std::string("a\0b", 3), false, false},
      {std::string("index.html\0/../x", 16), false, false},
      {std::string(1, '\0'), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsConfinedPath(c.path), c.confined) << c.path;
    EXPECT_EQ(IsPlainRelativePath(c.path), c.plain) << c.path;
  }
}

}  // namespace
