/*
 * Checks how a requested content size is applied to a window's current rectangle: the corner stays
 * and a dimension is replaced when the new value is positive.
 */
#include "macshell/window_geometry.h"

#include <gtest/gtest.h>

namespace macshell {
namespace {

TEST(WindowGeometry, ContentAreaTakesTheSizeAndKeepsItsLowerLeftCorner) {
  Rect current{120.0, 340.5, 800.0, 600.0};
  Rect content = ContentRectForSize(current, 854, 480);
  EXPECT_EQ(content.x, 120.0);
  EXPECT_EQ(content.y, 340.5);
  EXPECT_EQ(content.width, 854.0);
  EXPECT_EQ(content.height, 480.0);
}

TEST(WindowGeometry, ASizeThatIsNotPositiveKeepsTheCurrentOne) {
  Rect current{10.0, 20.0, 800.0, 600.0};
  const struct {
    int32_t width, height;
    // Width and height are judged separately: {854, -1} on 800 by 600 gives 854 by 600. The last
    // row uses the lowest int32_t.
    double expected_width, expected_height;
  } cases[] = {
      {0, 0, 800.0, 600.0},
      {0, 480, 800.0, 480.0},
      {854, -1, 854.0, 600.0},
      {-2147483647 - 1, 1, 800.0, 1.0},
  };
  for (const auto& c : cases) {
    Rect content = ContentRectForSize(current, c.width, c.height);
    EXPECT_EQ(content.x, 10.0);
    EXPECT_EQ(content.y, 20.0);
    EXPECT_EQ(content.width, c.expected_width) << c.width;
    EXPECT_EQ(content.height, c.expected_height) << c.height;
  }
}

}  // namespace
}  // namespace macshell
