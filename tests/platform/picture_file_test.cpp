#include "platform/picture_file.h"

#include <gtest/gtest.h>

#include "platform/page_surface.h"
#include "platform/surface.h"

namespace corvex {
namespace {

TEST(PictureFile, TileAndPartDrawing) {
  auto tile = Surface::Create(2, 2);
  tile->Row(0)[0] = 0xFF000001u;
  tile->Row(0)[1] = 0xFF000002u;
  tile->Row(1)[0] = 0xFF000003u;
  tile->Row(1)[1] = 0xFF000004u;
  PageSurface page;
  page.Resize(8, 8);
  TileSurface(tile.get(), page, Rect{1, 1, 6, 6}, 0);
  EXPECT_EQ(page.PixelAt(1, 1), 0xFF000004u);  // the grid starts at the page's origin
  EXPECT_EQ(page.PixelAt(2, 2), 0xFF000001u);
  EXPECT_EQ(page.PixelAt(0, 0), 0xFF000000u);  // outside the target: untouched
  TileSurface(nullptr, page, Rect{6, 6, 8, 8}, 0xFF00FF00u);
  EXPECT_EQ(page.PixelAt(7, 7), 0xFF00FF00u);
  DrawSurfacePart(*tile, Rect{1, 1, 2, 2}, page, Rect{0, 0, 2, 2});
  EXPECT_EQ(page.PixelAt(1, 1), 0xFF000004u);
}

}  // namespace
}  // namespace corvex
