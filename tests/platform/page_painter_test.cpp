/*
 * Checks PagePainter's text measuring and its clip rectangle on small PageSurfaces.
 */
#include "platform/page_painter.h"

#include <gtest/gtest.h>

namespace corvex {
namespace {

TEST(PagePainter, TextSizeGrowsWithTheTextAndTheFont) {
  PageSurface page;
  ASSERT_TRUE(page.Resize(64, 32));
  PagePainter painter(page);
  const Point one = painter.TextSize("m");
  const Point three = painter.TextSize("mmm");
  EXPECT_GT(one.x, 0);
  EXPECT_GT(one.y, 0);
  // Three m's need only be wider than twice one m, which leaves room for spacing that keeps the
  // width from being exactly three times as large.
  EXPECT_GT(three.x, 2 * one.x);
  EXPECT_EQ(three.y, one.y);
  EXPECT_EQ(painter.TextSize("").x, 0);
  // The second argument makes the text taller than the default size.
  EXPECT_GT(painter.TextSize("m", 40).y, one.y);
}

TEST(PagePainter, TheClipCutsDrawingUntilCleared) {
  PageSurface page;
  ASSERT_TRUE(page.Resize(16, 16));
  page.Fill(0xFF000000u);
  {
    // The painter is scoped, so it is destroyed before any pixel is read.
    PagePainter painter(page);
    // Right and bottom are exclusive: {4,4,8,8} covers 4 to 7, so (7,7) turns white and (8,8)
    // stays black.
    painter.SetClip(Rect{4, 4, 8, 8});
    painter.FillRect(Rect{0, 0, 16, 16}, 0xFFFFFFFFu);
    painter.ClearClip();
    painter.FillRect(Rect{12, 12, 14, 14}, 0xFF00FF00u);
  }
  struct Case {
    int x, y;
    std::uint32_t expected;
  };
  for (const Case c : {Case{4, 4, 0xFFFFFFFFu}, Case{7, 7, 0xFFFFFFFFu}, Case{8, 8, 0xFF000000u},
                       Case{3, 4, 0xFF000000u}, Case{12, 12, 0xFF00FF00u}}) {
    EXPECT_EQ(page.PixelAt(c.x, c.y), c.expected) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace corvex
