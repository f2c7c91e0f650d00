/*
 * Tests whether one path contains another without touching the disk, and separately resolves paths
 * through the file system for callers that need it.
 */
#include "tools/apppack/path_within.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A trailing "/" gives an empty last component, which names nothing.
fs::path WithoutTrailingSlash(const fs::path& path) {
  return path.has_filename() ? path : path.parent_path();
}

}  // namespace

bool IsPathWithin(const fs::path& path, const fs::path& folder) {
  const fs::path inner = WithoutTrailingSlash(path);
  const fs::path outer = WithoutTrailingSlash(folder);
  // True when |outer| is used up: /a/b holds /a/b/c but not /a/bc, whose second component differs.
  return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end())
             .first == outer.end();
}

fs::path ResolvedPath(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  return error ? path : resolved;
}
