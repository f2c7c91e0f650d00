/*
 * Runs the path, environment, file and folder helpers and the open-file limit against the real
 * process and file system rather than against fakes. Environment variables, the umask and the
 * resource limit belong to the whole process, so a test that changes one puts it back for the
 * tests after it. Files and folders are made below a TempDir, whose path ends with "/" so that
 * names can simply be appended.
 */
#include "cefwrapper/path_util.h"
#include "cefwrapper/process_limits.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/unit/test_util.h"

namespace {

// Sets or unsets an environment variable for one test, restoring it after.
class ScopedEnv {
 public:
  // The old value is copied before anything is set, because the text getenv points to may change
  // with the environment. A null value unsets the variable, while "" leaves it set but empty.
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
  // A variable that did not exist before is removed again, not set to "", since the code under
  // test tells these two states apart.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// The result runs up to and including the last separator of either kind: in "a\b/c" that is the
// slash, giving "a\b/", and in "a/b\c" the backslash, giving "a/b\".
TEST(PathUtilTest, DirectoryOfAPath) {
  EXPECT_EQ("/opt/app/", GetDirectoryOf("/opt/app/linux-shell"));
  EXPECT_EQ("/", GetDirectoryOf("/linux-shell"));
  EXPECT_EQ("C:\\app\\", GetDirectoryOf("C:\\app\\shell.exe"));
  EXPECT_EQ("a\\b/", GetDirectoryOf("a\\b/c"));
  EXPECT_EQ("a/b\\", GetDirectoryOf("a/b\\c"));
  // Without any separator the text comes back whole, so a caller cannot take the result to end
  // with one.
  EXPECT_EQ("linux-shell", GetDirectoryOf("linux-shell"));
  EXPECT_EQ("", GetDirectoryOf(""));
  EXPECT_EQ("dir/", GetDirectoryOf("dir/"));
}

TEST(PathUtilTest, ExecutableDirectoryIsThisTestsFolder) {
  const std::string dir = GetExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ('/', dir.back());
  // The name is appended directly, which works only because the folder ends with "/". The test
  // program must be called shell_unit_tests.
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
    // Empty counts as set, so HOME is not consulted.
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
  // A user id without a password entry stops the test here, before the null pointer is read.
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(entry->pw_dir, GetHomeDirectory());
}

TEST(PathUtilTest, ReadWholeFile) {
  TempDir dir;
  // The explicit length keeps the zero byte and what follows it; without it the string would end
  // after "a".
  const std::string binary("a\0b\xFF\n", 5);
  WriteFile(dir.path() + "bin", binary);
  WriteFile(dir.path() + "empty", "");
  std::string large(300000, 'x');
  // A different last byte shows up a result whose end was lost or replaced by an earlier part.
  large[299999] = 'y';
  WriteFile(dir.path() + "large", large);

  EXPECT_EQ(binary, ReadWholeFile(dir.path() + "bin"));
  EXPECT_EQ("", ReadWholeFile(dir.path() + "empty"));
  EXPECT_EQ(large, ReadWholeFile(dir.path() + "large"));
  // A missing file and an empty one give the same result, so callers cannot tell them apart.
  EXPECT_EQ("", ReadWholeFile(dir.path() + "missing"));
  EXPECT_EQ("", ReadWholeFile(dir.path()));  // a folder reads as empty
}

TEST(PathUtilTest, CreateFoldersMakesMissingParentsOrSaysWhyNot) {
  TempDir dir;
  WriteFile(dir.path() + "file", "in the way");
  ASSERT_EQ(mkdir((dir.path() + "existing").c_str(), 0755), 0);
  const struct {
    std::string path;
    const char* error;  // null: created
  } cases[] = {
      {dir.path() + "a/b/c/", nullptr},
      {dir.path() + "a/b/d", nullptr},
      {dir.path() + "existing/", nullptr},
      {dir.path() + "x//y/", nullptr},
      {dir.path() + "file/", strerror(ENOTDIR)},
      {dir.path() + "file", strerror(ENOTDIR)},
      {dir.path() + "file/data/", strerror(ENOTDIR)},
      {"", strerror(ENOENT)},
  };
  // The cases build on each other: "a/b/d" finds the "a/b" that "a/b/c/" created.
  for (const auto& c : cases) {
    std::string error;
    const bool made = CreateFolders(c.path, 0700, &error);
    EXPECT_EQ(made, c.error == nullptr) << c.path;
    EXPECT_EQ(error, c.error ? c.error : "") << c.path;
    struct stat info;
    if (made) {
      ASSERT_EQ(stat(c.path.c_str(), &info), 0) << c.path;
      EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.path;
    }
  }
  struct stat info;
  ASSERT_EQ(stat((dir.path() + "a/b").c_str(), &info), 0);
  // "a/b" was only a parent on the way to "a/b/c/", yet it has the requested mode too.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Without write permission on the parent (root may write anyway).
  ASSERT_EQ(chmod((dir.path() + "existing").c_str(), 0555), 0);
  if (geteuid() != 0) {
    std::string error;
    EXPECT_FALSE(CreateFolders(dir.path() + "existing/app/", 0700, &error));
    EXPECT_EQ(error, strerror(EACCES));
  }
  // TempDir gives permissions back on its top folder only, so this subfolder is restored here.
  chmod((dir.path() + "existing").c_str(), 0755);
}

TEST(PathUtilTest, CreateFoldersGivesNewFoldersExactlyTheModeAndKeepsOld) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "old").c_str(), 0711), 0);
  // The umask may have narrowed the mode given to mkdir; chmod is not subject to it.
  ASSERT_EQ(chmod((dir.path() + "old").c_str(), 0711), 0);
  // A narrow umask must not narrow what a package needs readable.
  const mode_t saved_umask = umask(077);
  std::string error;
  const bool made = CreateFolders(dir.path() + "old/new/newer/", 0755, &error);
  // Restored before the assertion, which would leave the test on failure and keep the narrow umask
  // for later tests.
  umask(saved_umask);
  ASSERT_TRUE(made) << error;
  const struct {
    const char* folder;
    unsigned mode;
  } cases[] = {{"old", 0711}, {"old/new", 0755}, {"old/new/newer", 0755}};
  for (const auto& c : cases) {
    struct stat info;
    ASSERT_EQ(stat((dir.path() + c.folder).c_str(), &info), 0) << c.folder;
    // The mask 07777 also covers the set-user-id, set-group-id and sticky bits, so none of them
    // may appear either.
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.folder;
  }
}

TEST(ProcessLimitsTest, TheOpenFileLimitIsRaisedToTheHardLimit) {
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit low = saved;
  // Only the soft limit is lowered, to 64 or to the hard limit if that is smaller. An unprivileged
  // process could not raise the hard limit again.
  low.rlim_cur = std::min<rlim_t>(saved.rlim_max, 64);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);

  EXPECT_EQ(RaiseOpenFileLimit(), static_cast<unsigned long>(saved.rlim_max));
  struct rlimit now;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_EQ(now.rlim_cur, saved.rlim_max);
  EXPECT_EQ(now.rlim_max, saved.rlim_max);
  // Already at the hard limit: nothing changes.
  EXPECT_EQ(RaiseOpenFileLimit(), static_cast<unsigned long>(saved.rlim_max));

  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
}

}  // namespace
