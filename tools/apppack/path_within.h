#ifndef TOOLS_APPPACK_PATH_WITHIN_H_
#define TOOLS_APPPACK_PATH_WITHIN_H_

#include <filesystem>

// Whether |path| is |folder| or lies below it, comparing whole components of
// the two paths as given: resolve links first where they matter.
bool IsPathWithin(const std::filesystem::path& path,
                  const std::filesystem::path& folder);

// |path| with its links, "." and ".." resolved as far as it exists
// (std::filesystem::weakly_canonical); |path| itself when that fails.
std::filesystem::path ResolvedPath(const std::filesystem::path& path);

#endif  // TOOLS_APPPACK_PATH_WITHIN_H_
