/*
 * Finds the user's and the program's folders, reads files whole and creates chains of folders, all
 * through plain POSIX calls. The data folder falls back on the home lookup, and the executable's
 * folder is its link target cut by the general path splitter. Failed lookups and reads come back
 * as empty strings; only folder creation hands back a reason.
 */
#include "cefwrapper/path_util.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string GetHomeDirectory() {
  if (const char* home = getenv("HOME")) {
    return home;
  }
  // HOME unset: the real user's home from the password database; none gives
  // the empty string (the data folder is then relative to "/.local/share").
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no size, hence the fallback. The strings of the entry
  // live in this buffer, so pw_dir is copied into the returned string before the buffer goes.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* result = nullptr;
  // A user without an entry is no error: the call returns 0 and leaves result null, so both are
  // tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) ==
          0 &&
      result && result->pw_dir) {
    return result->pw_dir;
  }
  return std::string();
}

std::string GetXdgDataHome() {
  if (const char* value = getenv("XDG_DATA_HOME")) {
    return value;
  }
  return GetHomeDirectory() + "/.local/share";
}

std::string GetExecutableDirectory() {
  char buffer[2048] = {};
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) {
    return std::string();
  }
  return GetDirectoryOf(std::string(buffer, static_cast<size_t>(length)));
}

std::string GetDirectoryOf(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) {
    return path;
  }
  return path.substr(0, separator + 1);
}

std::string ReadWholeFile(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) {
    return std::string();
  }
  std::string content;
  struct stat status;
  if (fstat(fileno(file), &status) == 0 && status.st_size > 0) {
    content.resize(static_cast<size_t>(status.st_size));
    // A file that shrank since fstat yields what is there.
    content.resize(fread(&content[0], 1, content.size(), file));
  }
  fclose(file);
  return content;
}

bool CreateFolders(const std::string& path, unsigned mode, std::string* error) {
  // Each prefix that ends at a "/", then the whole path.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string folder =
        end == std::string::npos ? path : path.substr(0, end);
    if (!folder.empty()) {
      if (mkdir(folder.c_str(), mode) == 0) {
        chmod(folder.c_str(), mode);
      } else if (errno != EEXIST) {
        *error = strerror(errno);
        return false;
      }
    }
    if (end == std::string::npos || end + 1 >= path.size()) {
      break;
    }
  }
  struct stat info;
  // EEXIST above also lets a plain file of that name through, so the finished path is examined
  // once more.
  if (stat(path.c_str(), &info) != 0) {
    *error = strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *error = strerror(ENOTDIR);
    return false;
  }
  return true;
}
