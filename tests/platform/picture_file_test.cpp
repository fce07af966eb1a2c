#include "platform/picture_file.h"

#include <gtest/gtest.h>

#include "platform/page_surface.h"
#include "platform/surface.h"
#include "tests/support/surface_builders.h"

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

TEST(PictureFile, PicturesAreDrawnAsTheirColoursWhateverTheirAlpha) {
  // A JPEG has alpha 0 and a frame a master effect faded may too: on the page they show as made.
  auto picture = test::SurfaceOf(2, 2, {0x00102030u, 0x80405060u, 0xFF708090u, 0x00A0B0C0u});
  PageSurface page;
  page.Resize(6, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) page.Row(y)[x] = 0xFF111111u;
  }
  DrawPicture(page, *picture, 1, 1, 4, 4);  // each picture pixel becomes 2 × 2
  EXPECT_EQ(page.PixelAt(1, 1), 0xFF102030u);
  EXPECT_EQ(page.PixelAt(2, 2), 0xFF102030u);
  EXPECT_EQ(page.PixelAt(3, 1), 0xFF405060u);
  EXPECT_EQ(page.PixelAt(1, 4), 0xFF708090u);
  EXPECT_EQ(page.PixelAt(4, 4), 0xFFA0B0C0u);
  EXPECT_EQ(page.PixelAt(0, 0), 0xFF111111u);  // outside the target nothing changes
  EXPECT_EQ(page.PixelAt(5, 5), 0xFF111111u);
  DrawPicture(page, *picture, -2, -2, 4, 4);  // cut at the page's edges
  EXPECT_EQ(page.PixelAt(0, 0), 0xFFA0B0C0u);
}

}  // namespace
}  // namespace corvex
