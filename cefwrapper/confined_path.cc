/*
 * Both checks walk a path segment by segment through EverySegment and differ only in the segments
 * they allow. They look at the text alone and never touch the file system, so symbolic links are
 * not resolved.
 */
#include "cefwrapper/confined_path.h"

namespace {

// Whether |path| is relative, holds no NUL and every one of its segments
// passes |allowed|.
template <typename Allowed>
bool EverySegment(std::string_view path, Allowed allowed) {
  if ((!path.empty() && path.front() == '/') ||
      path.find('\0') != std::string_view::npos) {
    return false;
  }
  size_t start = 0;
  while (true) {
    const size_t end = path.find('/', start);
    const std::string_view segment = path.substr(
        start,
        end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!allowed(segment)) {
      return false;
    }
    if (end == std::string_view::npos) {
      return true;
    }
    // The text after the last "/" is a segment too, even when empty: "x/" yields "x" and "", so
    // IsConfinedPath accepts it and IsPlainRelativePath does not.
    start = end + 1;
  }
}

}  // namespace

bool IsConfinedPath(std::string_view path) {
  return EverySegment(path,
                      [](std::string_view segment) { return segment != ".."; });
}

bool IsPlainRelativePath(std::string_view path) {
  return !path.empty() && EverySegment(path, [](std::string_view segment) {
    return !segment.empty() && segment != "." && segment != "..";
  });
}
