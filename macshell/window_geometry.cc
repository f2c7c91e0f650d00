/*
 * Replaces width and height independently: an 800 by 600 area given 1024 and 0 becomes 1024 by
 * 600.
 */
#include "macshell/window_geometry.h"

namespace macshell {

Rect ContentRectForSize(const Rect& current_content,
                        int32_t width,
                        int32_t height) {
  Rect content = current_content;
  if (width > 0) {
    content.width = width;
  }
  if (height > 0) {
    content.height = height;
  }
  return content;
}

}  // namespace macshell
