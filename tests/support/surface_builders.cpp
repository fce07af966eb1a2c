/*
 * Fills surfaces from pixel lists, reads them back row by row, and compares a surface with a list
 * under gtest.
 */
#include "tests/support/surface_builders.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace corvex::test {
namespace {

// Copies pixels into successive rows until either the surface or the list runs out. With width 2,
// height 2 and three pixels, the fourth pixel keeps the value Create gave it.
std::unique_ptr<Surface> FilledRowByRow(int width, int height, const std::uint32_t* first, const std::uint32_t* last) {
  auto s = Surface::Create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width && first != last; ++x) s->Row(y)[x] = *first++;
  }
  return s;
}

}  // namespace

std::unique_ptr<Surface> SurfaceOf(int width, int height, std::initializer_list<std::uint32_t> pixels) {
  return FilledRowByRow(width, height, pixels.begin(), pixels.end());
}

std::unique_ptr<Surface> SurfaceOf(int width, const std::vector<std::uint32_t>& pixels) {
  // Integer division drops a partial last row: five pixels at width 2 make two rows, and the fifth
  // pixel is never copied.
  const int height = static_cast<int>(pixels.size()) / width;
  return FilledRowByRow(width, height, pixels.data(), pixels.data() + pixels.size());
}

std::vector<std::uint32_t> PixelsOf(const Surface& s) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) out.push_back(s.PixelAt(x, y));
  }
  return out;
}

void ExpectPixels(const Surface* s, int width, int height, const std::vector<std::uint32_t>& pixels) {
  // The ASSERTs return early, so a null surface or one of the wrong size stops the check before
  // any pixel is read.
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->Width(), width);
  ASSERT_EQ(s->Height(), height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The table is read row-major at y * width + x, and each failure names the x,y of the pixel
      // that differs.
      EXPECT_EQ(s->PixelAt(x, y), pixels[static_cast<std::size_t>(y * width + x)]) << x << "," << y;
    }
  }
}

std::unique_ptr<Surface> Filled(int w, int h, std::uint32_t v) {
  auto s = Surface::Create(w, h);
  FillRectangle(s.get(), 0, 0, w, h, v);
  return s;
}

}  // namespace corvex::test
