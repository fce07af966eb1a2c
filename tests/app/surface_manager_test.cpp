/*
 * Tests SurfaceManager's picture table: key 0 is refused, negative keys are accepted, a background
 * stored under 555 yields a second picture, and the table is limited to 1024 entries.
 */
#include "app/surface_manager.h"

#include <gtest/gtest.h>

namespace corvex {
namespace {

TEST(PictureTable, KeysAndTheDarkBackground) {
  SurfaceManager table;
  EXPECT_FALSE(table.SetPicture(0, Surface::Create(1, 1)));
  EXPECT_EQ(table.Picture(0), nullptr);
  EXPECT_TRUE(table.SetPicture(-2, Surface::Create(2, 2)));
  EXPECT_NE(table.Picture(-2), nullptr);  // built-in pictures live under negative keys
  auto background = Surface::Create(2, 2);
  FillRectangle(background.get(), 0, 0, 2, 2, 0xFFFFFFFFu);
  ASSERT_TRUE(table.SetPicture(555, std::move(background)));
  // Storing key 555 also fills key 560 with a darker copy: a white pixel becomes 0xFF7F7F7F, with
  // alpha kept at 0xFF.
  ASSERT_NE(table.Picture(560), nullptr);
  EXPECT_EQ(table.Picture(560)->PixelAt(1, 1), 0xFF7F7F7Fu);
  EXPECT_EQ(table.Picture(555)->PixelAt(1, 1), 0xFFFFFFFFu);
  for (int key = 1; key < 2000; ++key) table.SetPicture(1000 + key, Surface::Create(1, 1));
  EXPECT_EQ(table.Picture(1000 + 1999), nullptr);  // the table holds 1024 entries
}

}  // namespace
}  // namespace corvex
