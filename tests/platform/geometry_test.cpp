/*
 * Checks that Rect{10, 20, 30, 40} contains (10, 20) and (29, 39) but no point with x = 30 or y =
 * 40, and when rectangles count as empty.
 */
#include "platform/geometry.h"

#include <gtest/gtest.h>

namespace corvex {
namespace {

TEST(Rect, InsideRuleAndEmptiness) {
  const Rect r{10, 20, 30, 40};
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_FALSE(r.Contains(30, 40));
  EXPECT_FALSE(r.Contains(30, 25));
  EXPECT_FALSE(r.Contains(15, 40));
  EXPECT_TRUE(r.Contains(29, 39));
  EXPECT_FALSE(r.IsEmpty());
  // A rectangle with zero width, or with its bottom value below its top, is empty.
  EXPECT_TRUE((Rect{5, 5, 5, 10}).IsEmpty());
  EXPECT_TRUE((Rect{5, 5, 10, 4}).IsEmpty());
}

}  // namespace
}  // namespace corvex
