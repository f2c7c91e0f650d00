#ifndef MACSHELL_WINDOW_GEOMETRY_H_
#define MACSHELL_WINDOW_GEOMETRY_H_

#include <cstdint>

namespace macshell {

// The content size of the window before the package's size is applied; it
// stays when package.json gives none.
inline constexpr double kInitialContentWidth = 800.0;
inline constexpr double kInitialContentHeight = 600.0;

// A rectangle in AppKit's screen coordinates: the origin is the lower-left
// corner, sizes are in points.
struct Rect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// The window's new content area: the current content area's origin (its
// lower-left corner stays where it is) with the configured size. A width or
// height that is not positive (absent from package.json, or nonsense) keeps
// the current one instead of making the window unusable.
Rect ContentRectForSize(const Rect& current_content,
                        int32_t width,
                        int32_t height);

}  // namespace macshell

#endif  // MACSHELL_WINDOW_GEOMETRY_H_
