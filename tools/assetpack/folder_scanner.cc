/*
 * Lists the regular files of a folder tree under slash-separated names. Walk reads one folder and
 * hands each entry to Visit, which checks it and either records a file or calls Walk again for a
 * subfolder. Links are resolved and must stay inside the real root, and the set of folders now
 * being walked catches loops. The first problem throws and ends the scan; otherwise the list is
 * sorted at the end.
 */
#include "tools/assetpack/folder_scanner.h"

#include "cefwrapper/json_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

// Reads errno, so it must be called right after the failing call.
std::string SystemError(const std::string& what, const std::string& path) {
  return what + " '" + path + "': " + strerror(errno);
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> resolved(
      realpath(path.c_str(), nullptr), &free);
  if (!resolved) {
    throw std::runtime_error(SystemError("cannot resolve", path));
  }
  return resolved.get();
}

// Both paths must be resolved already. The separator test keeps "/www2/a" out of "/www": the
// prefix matches, but the next character is '2'.
bool IsInside(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() &&
                          path.compare(0, root.size(), root) == 0 &&
                          (root == "/" || path[root.size()] == '/'));
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

class Scanner {
 public:
  explicit Scanner(const std::string& root) : real_root_(RealPath(root)) {}

  void Walk(const std::string& dir_path, const std::string& prefix) {
    struct stat dir_status;
    if (stat(dir_path.c_str(), &dir_status) != 0) {
      throw std::runtime_error(SystemError("cannot read", dir_path));
    }
    // A link back to a folder being walked would never end.
    auto key = std::make_pair(dir_status.st_dev, dir_status.st_ino);
    if (!walking_.insert(key).second) {
      throw std::runtime_error("link loop at '" + dir_path + "'");
    }
    std::unique_ptr<DIR, DirCloser> dir(opendir(dir_path.c_str()));
    if (!dir) {
      throw std::runtime_error(SystemError("cannot read", dir_path));
    }
    errno = 0;
    while (struct dirent* entry = readdir(dir.get())) {
      const std::string leaf = entry->d_name;
      if (leaf == "." || leaf == "..") {
        continue;
      }
      Visit(dir_path + "/" + leaf, prefix + leaf);
      // readdir returns null both at the end and on an error, and Visit may have changed errno, so
      // it is cleared before every call.
      errno = 0;
    }
    if (errno != 0) {
      throw std::runtime_error(SystemError("cannot read", dir_path));
    }
    // Only folders on the current path stay in the set. Two links to the same sibling folder are
    // therefore no loop, and its files are listed under each name.
    walking_.erase(key);
  }

  std::vector<ScannedFile> files_;

 private:
  void Visit(const std::string& path, const std::string& name) {
    if (!IsValidUtf8(name)) {
      throw std::runtime_error("name is not valid UTF-8: '" + path + "'");
    }
    struct stat status;
    // lstat sees the link itself; for a link, the stat below then replaces |status| with the type
    // and size of its target.
    if (lstat(path.c_str(), &status) != 0) {
      throw std::runtime_error(SystemError("cannot read", path));
    }
    if (S_ISLNK(status.st_mode)) {
      // RealPath also throws for a link whose target does not exist.
      if (!IsInside(RealPath(path), real_root_)) {
        throw std::runtime_error("link leads out of the folder: '" + path +
                                 "'");
      }
      if (stat(path.c_str(), &status) != 0) {
        throw std::runtime_error(SystemError("cannot read", path));
      }
    }
    if (S_ISDIR(status.st_mode)) {
      // Names follow the path walked, not the link's target. An empty folder adds nothing to the
      // list.
      Walk(path, name + "/");
      return;
    }
    if (!S_ISREG(status.st_mode)) {
      throw std::runtime_error("not a regular file: '" + path + "'");
    }
    // Fail now, not halfway through writing, on a file we cannot open.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      throw std::runtime_error(SystemError("cannot read", path));
    }
    close(fd);
    files_.push_back(
        ScannedFile{name, path, static_cast<uint64_t>(status.st_size)});
  }

  const std::string real_root_;
  std::set<std::pair<dev_t, ino_t>> walking_;
};

}  // namespace

std::vector<ScannedFile> ScanFolder(const std::string& root) {
  struct stat status;
  if (stat(root.c_str(), &status) != 0) {
    throw std::runtime_error(SystemError("cannot read", root));
  }
  if (!S_ISDIR(status.st_mode)) {
    throw std::runtime_error("not a folder: '" + root + "'");
  }
  Scanner scanner(root);
  std::string base = root;
  // "www///" becomes "www", while "/" alone is kept.
  while (base.size() > 1 && base.back() == '/') {
    base.pop_back();
  }
  scanner.Walk(base, "");
  // readdir gives no fixed order. Whole names are compared, so "a-b" comes before "a/b", as '-' is
  // 0x2D and '/' is 0x2F.
  std::sort(scanner.files_.begin(), scanner.files_.end(),
            [](const ScannedFile& a, const ScannedFile& b) {
              return a.name < b.name;  // byte-wise, as the reader's map
            });
  // |files_| is a member, so without the move the list would be copied.
  return std::move(scanner.files_);
}
