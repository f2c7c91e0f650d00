#include "cefwrapper/path_util.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/unit/test_util.h"

namespace {

// Sets or unsets an environment variable for one test, restoring it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) {
      old_ = old;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PathUtilTest, DirectoryOfAPath) {
  EXPECT_EQ("/opt/app/", GetDirectoryOf("/opt/app/linux-shell"));
  EXPECT_EQ("/", GetDirectoryOf("/linux-shell"));
  EXPECT_EQ("C:\\app\\", GetDirectoryOf("C:\\app\\shell.exe"));
  EXPECT_EQ("a\\b/", GetDirectoryOf("a\\b/c"));
  EXPECT_EQ("a/b\\", GetDirectoryOf("a/b\\c"));
  EXPECT_EQ("linux-shell", GetDirectoryOf("linux-shell"));
  EXPECT_EQ("", GetDirectoryOf(""));
  EXPECT_EQ("dir/", GetDirectoryOf("dir/"));
}

TEST(PathUtilTest, ExecutableDirectoryIsThisTestsFolder) {
  const std::string dir = GetExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ('/', dir.back());
  EXPECT_EQ(0, access((dir + "shell_unit_tests").c_str(), X_OK));
}

TEST(PathUtilTest, XdgDataHomeSetUnsetAndEmpty) {
  ScopedEnv home("HOME", "/home/someone");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/");
    EXPECT_EQ("/data/", GetXdgDataHome());  // used exactly as set
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "");
    EXPECT_EQ("", GetXdgDataHome());
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ("/home/someone/.local/share", GetXdgDataHome());
  }
}

TEST(PathUtilTest, HomeFallsBackToThePasswordDatabase) {
  ScopedEnv home("HOME", nullptr);
  struct passwd* entry = getpwuid(getuid());
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(entry->pw_dir, GetHomeDirectory());
}

TEST(PathUtilTest, ReadWholeFile) {
  TempDir dir;
  const std::string binary("a\0b\xFF\n", 5);
  WriteFile(dir.path() + "bin", binary);
  WriteFile(dir.path() + "empty", "");
  std::string large(300000, 'x');
  large[299999] = 'y';
  WriteFile(dir.path() + "large", large);

  EXPECT_EQ(binary, ReadWholeFile(dir.path() + "bin"));
  EXPECT_EQ("", ReadWholeFile(dir.path() + "empty"));
  EXPECT_EQ(large, ReadWholeFile(dir.path() + "large"));
  EXPECT_EQ("", ReadWholeFile(dir.path() + "missing"));
  EXPECT_EQ("", ReadWholeFile(dir.path()));  // a folder reads as empty
}

}  // namespace
